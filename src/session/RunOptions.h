// How the harness runs a session: the headless clock and its screenshot, or the window's options.
#pragma once

#include <cstdint>
#include <string>

#include "platform/app/App.h"

namespace session {

struct RunOptions {
    double dt = 1.0 / 60.0;   // headless frame length
    uint32_t seed = 1;        // headless random choices
    std::string screenshot;   // headless: the scene after the last frame; window: the frame after
                              // the session asked for it (ScreenshotDue, or shotAtEnd)
    std::string labelReport;  // headless: with the screenshot, its labels' contrast
    bool shotAtEnd = false;   // window: the session's end asks for the screenshot
    bool followSong = false;  // window: game time keeps to the heard song during a run
    zuv::AppOptions window;   // window: the app; its start scene is the session's Build
};

}  // namespace session
