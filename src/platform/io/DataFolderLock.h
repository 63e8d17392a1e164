// One copy of the game per data folder: this process holds an flock on a lock file in the folder,
// which the kernel releases when the process ends, however it ends. Two copies on one folder would
// overwrite each other's progress (each reads the balance, then writes its own sum).
#pragma once

#include <string>

namespace zuv {

class DataFolderLock {
public:
    // Holds `folder` (made if missing) for this process; holding it again is a no-op, another
    // folder lets the first one go. Empty when held, or when the folder cannot hold a lock file
    // (the store then says what is wrong with it); otherwise the message that another copy of the
    // game is running with this folder.
    static std::string Hold(const std::string& folder);
    static void Release();

    static constexpr const char* kFileName = "zuvstepper.lock";
};

}  // namespace zuv
