/*
 * Binds the command line's ad options to one struct and merges those given into the settings the
 * ad network is configured with. CLI11 first fills the struct; the merge waits for the
 * parse-complete callback, so the order of the arguments does not matter. The first error stops
 * the merge before the network is configured.
 */
#include "app/AdsOptions.h"

#include <CLI/CLI.hpp>

#include "platform/ads/AdNetwork.h"

using namespace zuv;

void AddAdsOptions(CLI::App& app, AdsOptions& o) {
    app.add_option("--ads", o.file,
                   "Ad network settings: a JSON object with the fields of settings.json's \"ads\"")
        ->check(CLI::ExistingFile);
    app.add_option("--ads-fill", o.fill, "Chance that an advertisement loads, 0..1")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--ads-latency", o.latency, "Seconds from a load to its result")
        ->check(CLI::Range(0.0, 600.0));
    app.add_option("--ads-show", o.show, "Seconds an advertisement runs")->check(CLI::Range(0.0, 600.0));
    app.add_option("--ads-viewer", o.viewer, "What the viewer does: watch, close-early or player")
        ->check(CLI::IsMember({"watch", "close-early", "player"}));
    app.add_option("--ads-order", o.order,
                   "Events at the end of a watched rewarded advertisement, e.g. closed,earned");
    app.add_flag("--ads-fail-show", o.failToShow, "Every advertisement fails to show");
    app.add_flag("--ads-hang", o.hang, "A shown advertisement never opens nor closes");
    app.add_option("--ads-seed", o.seed, "Seed of the fill draws");
    // The lambda refers to o, so the caller's struct must live until the parse ends. Throwing
    // CLI11's own error type reports bad settings the way a bad option is reported.
    app.parse_complete_callback([&o] {
        Result<AdSettings> settings = ResolveAdSettings(o);
        if (!settings) throw CLI::ValidationError("--ads", settings.error().message);
        AdNetwork::Get().Configure(*settings);
    });
}

Result<AdSettings> ResolveAdSettings(const AdsOptions& o) {
    AdSettings s = AdSettings::FromSettings();
    if (!o.file.empty()) {
        auto fromFile = AdSettings::FromFile(o.file, s);
        if (!fromFile) return fromFile.error();
        s = *fromFile;
    }
    // An empty optional means the option was not given, so --ads-fill 0 still replaces a fill of
    // 0.8 from the file.
    if (o.fill) s.fill = *o.fill;
    if (o.latency) s.latency = *o.latency;
    if (o.show) s.show = *o.show;
    if (o.viewer) {
        auto viewer = AdSettings::ParseViewer(*o.viewer);
        if (!viewer) return viewer.error();
        s.viewer = *viewer;
    }
    if (o.order) {
        auto order = AdSettings::ParseOrder(*o.order);
        if (!order) return order.error();
        s.order = *order;
    }
    // A flag can only switch on: without it, a true from the file stays.
    if (o.failToShow) s.failToShow = true;
    if (o.hang) s.hang = true;
    if (o.seed) s.seed = *o.seed;
    return s;
}
