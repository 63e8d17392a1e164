/*
 * Guards a data folder with a non-blocking flock. Hold keeps the locked descriptor in a static,
 * because closing it, as Release does, gives the lock up. Only a lock held elsewhere comes back as
 * a message; other failures are logged and the game goes on without the lock.
 */
#include "platform/io/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace zuv {
namespace {

struct Held {
    int fd = -1;
    std::string folder;
};

Held& held() {
    static Held h;
    return h;
}

}  // namespace

std::string DataFolderLock::Hold(const std::string& folder) {
    Held& h = held();
    if (h.fd >= 0 && h.folder == folder) return {};
    // Must come before the new flock, which conflicts between two opens of one file even within a
    // process: another spelling of the held folder would look like a second copy.
    Release();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string file = Files::Join(folder, kFileName);
    // Close-on-exec: a program the game starts does not inherit the folder.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Line("DataFolderLock: cannot make " + file + ": " + std::strerror(errno) +
                  "; another copy of the game on this folder would not be noticed");
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return "the game is already running with the data folder " + folder +
                   "; close it first, or give this copy another --data-dir";
        Log::Line("DataFolderLock: cannot lock " + file + ": " + std::strerror(error));
        return {};
    }
    h.fd = fd;
    h.folder = folder;
    return {};
}

void DataFolderLock::Release() {
    Held& h = held();
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.folder.clear();
}

}  // namespace zuv
