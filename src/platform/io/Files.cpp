#include "platform/io/Files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"

namespace zuv {
namespace {

struct DataFolder {
    std::mutex mutex;
    std::string path;  // empty until chosen or first asked for
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
DataFolder& Folder() {
    static DataFolder folder;
    return folder;
}

// A lone "/" is kept, since stripping it would leave an empty path.
std::string StripTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string PrefPath() {
    // SDL_GetPrefPath needs no SDL_Init; it creates the folder and ends it with a separator.
    char* pref = SDL_GetPrefPath("TARVEN", "zuvstepper");
    if (!pref) {
        Log::Line(std::string("Files: no data folder from SDL (") + SDL_GetError() +
                  "); using ./zuvstepper-data");
        std::error_code ec;
        std::filesystem::create_directories("zuvstepper-data", ec);
        return "zuvstepper-data";
    }
    std::string path = StripTrailingSeparator(pref);
    SDL_free(pref);
    return path;
}

Error IoError(const std::string& what, const std::string& path, int err) {
    return Error{what + " " + path + ": " + std::strerror(err)};
}

// After a rename the folder's entry must reach the disk too, or a power cut could bring back the old file.
void SyncFolder(const std::string& path) {
    // A bare file name has an empty parent path, which stands for the current folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened by now, so a folder that cannot be opened is not reported as
    // a failed write.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Error TooLarge(const std::string& path, size_t maxBytes) {
    return Error{path + " is larger than " + std::to_string(maxBytes) + " bytes"};
}

// Reads an open file to its end, or to one byte past `cap` (so that the caller can tell a file that
// is too long), and closes it.
Result<std::vector<uint8_t>> ReadToEnd(int fd, const std::string& path, size_t cap, size_t expected) {
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min(expected, cap + 1));
    uint8_t chunk[64 * 1024];
    while (bytes.size() <= cap) {
        size_t want = std::min(sizeof chunk, cap + 1 - bytes.size());
        ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return IoError("cannot read", path, err);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::string Files::DataDir() {
    DataFolder& folder = Folder();
    std::lock_guard lock(folder.mutex);
    // Chosen under the lock, so two threads asking first cannot both run PrefPath.
    if (folder.path.empty()) folder.path = PrefPath();
    return folder.path;
}

void Files::SetDataDir(std::string dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) Log::Line("Files: cannot create data folder " + dir + ": " + ec.message());
    DataFolder& folder = Folder();
    std::lock_guard lock(folder.mutex);
    // An empty dir leaves the path empty, and the next DataDir call then falls back to PrefPath.
    folder.path = StripTrailingSeparator(std::move(dir));
}

std::string Files::Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string joined(a);
    if (joined.back() != '/') joined += '/';
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    joined += b;
    return joined;
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Write to a temporary file in the same folder, flush it to disk, then rename it over the target:
// rename within one file system is atomic, so a reader (or a crash) sees the old file or the new one.
Status Files::WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
    // mkstemp overwrites the six X characters in place, so temp holds the real name afterwards.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return IoError("cannot create a temporary file for", path, errno);
    ::fchmod(fd, 0644);  // mkstemp makes 0600; the data folder's files are ordinary files
    // The flush must come before the rename; otherwise a power cut could leave the new name on a
    // file whose data never reached the disk.
    bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int err = errno;
    // close can report a late write error. It counts only if all went well before, so that the
    // first error is the one reported.
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return IoError("cannot write", path, err);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return IoError("cannot replace", path, err);
    }
    SyncFolder(path);
    return Ok{};
}

// Flushes the folder but not the file's contents, which the caller must already have synced. Both
// paths must be on one file system, or rename fails.
Status Files::Replace(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return IoError("cannot move " + from + " to", to, errno);
    SyncFolder(to);
    return Ok{};
}

bool Files::Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

Status Files::WriteText(const std::string& path, std::string_view text) {
    return WriteBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Result<std::vector<uint8_t>> Files::ReadBytes(const std::string& path, size_t maxBytes) {
    struct stat info {};
    // A missing file is told as it always was ("cannot open ...: No such file or directory").
    if (::stat(path.c_str(), &info) != 0) return IoError("cannot open", path, errno);
    Result<int> opened = OpenRegular(path);
    if (!opened) return opened.error();
    size_t expected =
        ::fstat(*opened, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    if (expected > maxBytes) {
        ::close(*opened);
        return TooLarge(path, maxBytes);
    }
    Result<std::vector<uint8_t>> bytes = ReadToEnd(*opened, path, maxBytes, expected);
    if (bytes && bytes->size() > maxBytes) return TooLarge(path, maxBytes);  // it grew while read
    return bytes;
}

Result<std::string> Files::ReadText(const std::string& path, size_t maxBytes) {
    auto bytes = ReadBytes(path, maxBytes);
    if (!bytes) return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

Result<uint64_t> Files::RegularSize(const std::string& path) {
    Result<int> opened = OpenRegular(path);
    if (!opened) return opened.error();
    struct stat info {};
    const int got = ::fstat(*opened, &info), err = errno;
    ::close(*opened);
    if (got != 0) return IoError("cannot read the size of", path, err);
    return static_cast<uint64_t>(std::max<off_t>(info.st_size, 0));
}

bool Files::WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;  // a write that takes nothing: the disk is full
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

Result<int> Files::OpenRegular(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return Error{path + " does not exist"};
        return IoError("cannot open", path, errno);
    }
    if (!S_ISREG(info.st_mode)) return Error{path + " is not a regular file"};
    // Checked again on what was opened: the name may have been replaced in between. O_NONBLOCK
    // keeps a FIFO put there meanwhile from blocking the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return IoError("cannot open", path, errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error{path + " is not a regular file"};
    }
    return fd;
}

void Files::IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace zuv
