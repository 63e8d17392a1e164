// The exit codes of every program of the game: the game itself, its commands and the tools. A
// script that runs any of them reads one table.
#pragma once

namespace zuv {

enum ExitCode : int {
    kExitSuccess = 0,    // done as asked
    kExitLost = 1,       // a run lost, or findings reported (lint-map's warnings)
    kExitInput = 2,      // a usage or input error: a bad option, a file that cannot be read, used or written
    kExitScript = 3,     // a step of an input script failed
    kExitTimeLimit = 4,  // the time limit passed before the run ended
};

}  // namespace zuv
