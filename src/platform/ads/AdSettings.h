// How the in-process ad network behaves, and the game's ad ids in the network's form. Defaults come
// from the "ads" objects of the settings layers (SettingsLayers); a file given with --ads and single
// --ads-... options override them, in that order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class Json;
class SettingsLayers;

// What the viewer of an advertisement does.
enum class AdViewer : unsigned char {
    Watch,       // watches to the end; the advertisement then closes by itself
    CloseEarly,  // closes it half-way: no reward
    Player,      // the person at the screen: earns at the end, closes with the close button
};

// The events that end a watched advertisement, in the order they are raised.
enum class AdEndEvent : unsigned char { Earned, Closed };

struct AdSettings {
    // The game's ids. An application id is a publisher and an application number joined by a
    // tilde, a unit id a publisher and a unit number joined by a slash.
    std::string appId = "pub-4417920562018853~7402951106";
    std::string interstitialUnit = "pub-4417920562018853/2288760413";
    std::string rewardedUnit = "pub-4417920562018853/9135307725";
    std::string testDevice = "3F9A2C7D41E85B60A1C2D3E4F5061728";  // the registered test device
    std::string keyword = "music";                                // the targeting keyword

    // The network.
    double fill = 1.0;     // chance that a load succeeds, 0..1, drawn from `seed`
    double latency = 0.5;  // seconds from a load to its result
    double show = 5.0;     // seconds an advertisement runs before it can close
    AdViewer viewer = AdViewer::Watch;
    std::vector<AdEndEvent> order{AdEndEvent::Earned, AdEndEvent::Closed};  // a rewarded one's end
    bool failToShow = false;                                                // every show fails
    bool hang = false;  // a show is taken but the advertisement never opens nor closes
    uint32_t seed = 1;

    // The fields present in `object` replace those of `base`; a field of the wrong type or out of
    // range is an error naming it, and nothing is taken from that object.
    static Result<AdSettings> FromJson(const Json& object, const AdSettings& base);
    static Result<AdSettings> FromFile(const std::string& path, const AdSettings& base);
    // The "ads" objects of the settings layers over the built-in defaults, each over the one
    // before it; a layer whose "ads" is wrong is logged with its file and left out, the others apply.
    static AdSettings FromSettings();
    static AdSettings FromLayers(const SettingsLayers& layers);

    static Result<AdViewer> ParseViewer(std::string_view text);                // watch | close-early | player
    static Result<std::vector<AdEndEvent>> ParseOrder(std::string_view text);  // e.g. "closed,earned"
    static const char* ViewerName(AdViewer viewer);
};

}  // namespace zuv
