// Window options that every command takes, before or after its name: `zuvstepper --software
// play-map ...` and `zuvstepper play-map --software ...` mean the same.
#pragma once

#include <string>

namespace CLI {
class App;
}
namespace zuv {
struct AppOptions;
}

struct WindowFlags {
    bool software = false;   // the software rasteriser
    std::string frameStats;  // per-frame timings written to this file (benchmarks)

    // The one set of flags of the process; the top level and each sub-command fill it.
    static WindowFlags& Shared();
    static void AddTo(CLI::App& cli);
    void ApplyTo(zuv::AppOptions& app) const;
};
