// The whole game's command-line options.
#pragma once

#include <string>

struct GameOptions {
    bool headless = false;
    double dt = 1.0 / 60.0;   // headless frame length
    std::string input;        // input script (JSON lines)
    std::string trace;        // trace file (JSON lines)
    bool autoplay = false;    // every run plays itself as play-map --autoplay does
    std::string dataDir;      // progress and downloaded songs
    std::string contentUrl;   // the content server, over the settings file's
    std::string contentCa;    // an extra certificate authority for it
    double maxSeconds = 0;    // game time after which the run ends with exit code 4; 0: none
                              // (headless: kHeadlessMaxSeconds)
    long long frames = 0;     // quit after this many frames (0: no limit)
    std::string screenshot;   // window: PNG of frame `frames`
    std::string labelReport;  // headless: with the screenshot, every label's contrast (JSON lines)
    bool fullscreen = false;
    bool software = false;
    unsigned seed = 1;  // random choices (background sets)

    static constexpr double kHeadlessMaxSeconds = 600;
};
