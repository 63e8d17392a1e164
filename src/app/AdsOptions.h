// The ad network's options of the command line: one settings file (--ads FILE, the "ads" object's
// fields) and single knobs (--ads-fill, --ads-latency, --ads-show, --ads-viewer, --ads-order,
// --ads-fail-show, --ads-hang, --ads-seed), over the packaged content/settings.json, in that order.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/AdSettings.h"
#include "platform/core/Result.h"

namespace CLI {
class App;
}

struct AdsOptions {
    std::string file;
    std::optional<double> fill, latency, show;
    std::optional<std::string> viewer, order;
    bool failToShow = false, hang = false;
    std::optional<uint32_t> seed;
};

// Adds the options to `app`. Once the command line is parsed (before any sub-command runs) the
// settings are resolved and handed to the ad network; bad ones end the parse with their message.
// Uses the app's parse-complete callback.
void AddAdsOptions(CLI::App& app, AdsOptions& options);

// The packaged settings, then the file, then the single options.
zuv::Result<zuv::AdSettings> ResolveAdSettings(const AdsOptions& options);
