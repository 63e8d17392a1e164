/*
 * Holds one process-wide set of window options, which any command line can fill and which is
 * copied into a window's options before it opens.
 */
#include "app/WindowFlags.h"

#include <CLI/CLI.hpp>

#include "platform/app/App.h"

WindowFlags& WindowFlags::Shared() {
    static WindowFlags flags;
    return flags;
}

void WindowFlags::AddTo(CLI::App& cli) {
    WindowFlags& f = Shared();
    cli.add_flag("--software", f.software, "Draw with the software rasteriser");
    cli.add_option("--frame-stats", f.frameStats,
                   "Window: write each frame's present time and main-thread CPU to this file (CSV)");
}

void WindowFlags::ApplyTo(zuv::AppOptions& app) const {
    // This can turn the rasteriser on but never off.
    app.software = app.software || software;
    app.frameStats = frameStats;
}
