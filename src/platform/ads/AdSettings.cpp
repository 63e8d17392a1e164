/*
 * Turns JSON objects and option words into checked AdSettings. FromJson does the central work: it
 * copies a base, lays the given fields over the copy and returns either the whole result or the
 * first error. FromFile feeds it one file, and FromLayers feeds it the "ads" object of each
 * settings layer, passing every good result on as the base of the next. Errors travel back as
 * values; only FromLayers logs them and carries on.
 */
#include "platform/ads/AdSettings.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/SettingsLayers.h"

namespace zuv {
namespace {

constexpr size_t kMaxOrderEvents = 8;  // enough for doubled events; more is a typo

// Uses %g so that whole limits read plainly in messages: 600 gives "600", not "600.000000".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

Error FieldError(std::string_view field, std::string_view why) {
    return Error{"ads settings: \"" + std::string(field) + "\" " + std::string(why)};
}

// Each reader leaves `out` alone when the field is absent and fails when it is there but wrong.
Status ReadString(const Json& o, const char* key, std::string& out) {
    if (!o.Has(key)) return Ok{};
    if (!o.Get(key).IsString()) return FieldError(key, "must be text");
    out = o.GetString(key);
    return Ok{};
}

// Both limits are allowed values: with 0 and 1, a fill of exactly 0 or 1 passes and 1.01 is
// refused.
Status ReadNumber(const Json& o, const char* key, double lo, double hi, double& out) {
    if (!o.Has(key)) return Ok{};
    if (!o.Get(key).IsNumber()) return FieldError(key, "must be a number");
    double v = o.Get(key).AsFloat();
    // The isfinite test is needed for NaN, which is neither below lo nor above hi and would pass
    // the two comparisons.
    if (!std::isfinite(v) || v < lo || v > hi)
        return FieldError(key, "must lie between " + Number(lo) + " and " + Number(hi));
    out = v;
    return Ok{};
}

Status ReadBool(const Json& o, const char* key, bool& out) {
    if (!o.Has(key)) return Ok{};
    if (!o.Get(key).IsBool()) return FieldError(key, "must be true or false");
    out = o.GetBool(key);
    return Ok{};
}

}  // namespace

// The match is exact, so capitals or surrounding spaces are refused. The words must stay the same
// as those in ViewerName, so that a name it returns can be parsed again.
Result<AdViewer> AdSettings::ParseViewer(std::string_view text) {
    if (text == "watch") return AdViewer::Watch;
    if (text == "close-early") return AdViewer::CloseEarly;
    if (text == "player") return AdViewer::Player;
    return Error{"ads settings: viewer must be watch, close-early or player, not \"" + std::string(text) +
                 "\""};
}

const char* AdSettings::ViewerName(AdViewer viewer) {
    switch (viewer) {
        case AdViewer::Watch:
            return "watch";
        case AdViewer::CloseEarly:
            return "close-early";
        case AdViewer::Player:
            return "player";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new viewer is not handled.
    return "watch";
}

// Splits at commas and keeps order and repeats, so "earned,earned,closed" gives three events.
// Spaces are not trimmed: "earned, closed" is an error.
Result<std::vector<AdEndEvent>> AdSettings::ParseOrder(std::string_view text) {
    std::vector<AdEndEvent> events;
    size_t start = 0;
    // The test is <= so that an empty last word is still looked at. For "earned," start becomes 7,
    // the size of the text, and the empty word found there is refused. Empty text fails the same
    // way, so a successful result holds at least one event.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view word =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (word == "earned")
            events.push_back(AdEndEvent::Earned);
        else if (word == "closed")
            events.push_back(AdEndEvent::Closed);
        else
            return Error{"ads settings: order lists earned and closed separated by commas, not \"" +
                         std::string(text) + "\""};
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // The 8 in the message is written out and has to change together with kMaxOrderEvents.
    if (events.size() > kMaxOrderEvents) return Error{"ads settings: order lists more than 8 events"};
    return events;
}

Result<AdSettings> AdSettings::FromJson(const Json& o, const AdSettings& base) {
    if (!o.IsObject()) return Error{"ads settings: expected an object"};
    // All changes go to this copy, so an error further down leaves the caller's base as it was.
    AdSettings s = base;
    bool viewerGiven = o.Has("viewer"), orderGiven = o.Has("order");
    // Every reader in the list runs before the loop starts, and the loop then returns the first
    // failure in list order. With both fill and show wrong, the error names fill. A new text,
    // number or flag field needs its reader added here.
    for (Status st :
         {ReadString(o, "appId", s.appId), ReadString(o, "interstitialUnit", s.interstitialUnit),
          ReadString(o, "rewardedUnit", s.rewardedUnit), ReadString(o, "testDevice", s.testDevice),
          ReadString(o, "keyword", s.keyword), ReadNumber(o, "fill", 0, 1, s.fill),
          ReadNumber(o, "latency", 0, 600, s.latency), ReadNumber(o, "show", 0, 600, s.show),
          ReadBool(o, "failToShow", s.failToShow), ReadBool(o, "hang", s.hang)})
        if (!st) return st.error();
    if (o.Has("seed")) {
        // Read as an integer: a float would round large seeds.
        if (!o.Get("seed").IsNumber() || o.GetInt("seed") < 0)
            return FieldError("seed", "must be a whole number from 0");
        s.seed = static_cast<uint32_t>(o.GetInt("seed"));
    }
    if (viewerGiven) {
        if (!o.Get("viewer").IsString()) return FieldError("viewer", "must be text");
        auto viewer = ParseViewer(o.GetString("viewer"));
        if (!viewer) return viewer.error();
        s.viewer = *viewer;
    }
    if (orderGiven) {
        if (!o.Get("order").IsString()) return FieldError("order", "must be text such as \"earned,closed\"");
        auto order = ParseOrder(o.GetString("order"));
        if (!order) return order.error();
        // Replaces the whole list from the base; events are not appended to it.
        s.order = *order;
    }
    return s;
}

Result<AdSettings> AdSettings::FromFile(const std::string& path, const AdSettings& base) {
    auto text = Files::ReadText(path);
    if (!text) return text.error();
    auto json = Json::Parse(*text);
    // The path is put in front because neither the parser nor FromJson is told which file the text
    // came from.
    if (!json) return Error{path + ": " + json.error().message};
    auto settings = FromJson(*json, base);
    if (!settings) return Error{path + ": " + settings.error().message};
    return settings;
}

AdSettings AdSettings::FromSettings() {
    return FromLayers(SettingsLayers::Load());
}

AdSettings AdSettings::FromLayers(const SettingsLayers& layers) {
    AdSettings settings;
    // Holds settings by reference, so each call builds on the layers applied before it. If the
    // defaults set fill to 0.5 and an override sets only latency to 2, the result has both.
    auto apply = [&settings](const Json& values, const std::string& path) {
        if (!values.Has("ads")) return;
        Result<AdSettings> over = FromJson(values.Get("ads"), settings);
        if (over)
            settings = *over;
        else
            Log::Line(path + ": " + over.error().message + "; its ads settings are left out");
    };
    // The defaults go first and the overrides follow in their stored order, so the last layer to
    // set a field wins.
    apply(layers.defaults, layers.defaultsFile);
    for (const SettingsLayers::Layer& layer : layers.overrides) apply(layer.values, layer.path);
    return settings;
}

}  // namespace zuv
