// The app's persistent data folder and whole-file reads and writes; writes are atomic.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class Files {
public:
    // The per-user folder for progress and downloaded songs, without a trailing separator.
    // SDL's preference path for TARVEN/zuvstepper unless SetDataDir chose another (--data-dir).
    static std::string DataDir();
    // Creates the folder (and its parents) if needed; a failure is logged and later writes fail.
    static void SetDataDir(std::string dir);

    // b is taken relative to a: Join("/data", "song_7") and Join("/data/", "/song_7") are "/data/song_7".
    static std::string Join(std::string_view a, std::string_view b);
    static bool Exists(const std::string& path);

    // Replace the whole file: readers see the old content or the new one, never a mix,
    // and the new content is on disk when the call returns.
    static Status WriteBytes(const std::string& path, std::span<const uint8_t> bytes);
    static Status WriteText(const std::string& path, std::string_view text);

    // Moves a finished file over the target in one step (both in one folder), durably: a reader
    // or a crash sees the old target or the new one.
    static Status Replace(const std::string& from, const std::string& to);
    // Removes a file; true when it is gone (also when it was never there).
    static bool Remove(const std::string& path);

    // A file-size limit (ulimit -f) kills a process with SIGXFSZ on the write that crosses it.
    // Called once at start-up, so that such a write fails like one on a full disk and the game goes on.
    static void IgnoreFileSizeSignal();

    // Whole-file reads take only a regular file (as OpenRegular) and at most maxBytes of it: a
    // FIFO or a link to a device fails at once instead of blocking or filling the memory, and a
    // longer file is an error, of which no more than maxBytes + 1 bytes were read.
    // Text: a level map, an input script, settings, the catalogue, the song index, far above
    // any real one. Bytes: a song or an archive.
    static constexpr size_t kMaxTextBytes = size_t{16} << 20;
    static constexpr size_t kMaxFileBytes = size_t{256} << 20;
    static Result<std::vector<uint8_t>> ReadBytes(const std::string& path, size_t maxBytes = kMaxFileBytes);
    static Result<std::string> ReadText(const std::string& path, size_t maxBytes = kMaxTextBytes);

    // Writes all of data to an open file, going on after short writes; false with errno set when it
    // cannot.
    static bool WriteAll(int fd, const uint8_t* data, size_t size);

    // Opens a file to read that is a regular file, also at the end of a symbolic link: a FIFO, a
    // device or a folder is refused without being opened (nothing blocks, no device wakes up).
    // The descriptor is the caller's to close.
    static Result<int> OpenRegular(const std::string& path);
    // The size of a regular file (as OpenRegular), without reading it.
    static Result<uint64_t> RegularSize(const std::string& path);
};

}  // namespace zuv
