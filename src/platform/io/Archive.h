// Content archives: zip files such as a downloaded song_N holding song_N.ogg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

struct zip;

namespace zuv {

struct ArchiveEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

class Archive {
public:
    // Fails on a missing file, a file that is not a zip, or a zip whose directory does not hold together.
    static Result<Archive> Open(const std::string& path);
    // Writes a new zip (replacing any file of that name), entries stored uncompressed unless
    // compress is set: songs are Ogg already. The same entries give the same bytes (one fixed
    // time stamp). For the packer and tests.
    static Status Write(const std::string& path, const std::vector<ArchiveEntry>& entries,
                        bool compress = false);

    Archive(Archive&& other) noexcept;
    Archive& operator=(Archive&& other) noexcept;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive();

    // The whole entry, checked against its checksum. A missing entry, one larger than maxBytes,
    // or one whose data does not match its declared size or checksum is an error.
    Result<std::vector<uint8_t>> ReadEntry(std::string_view name, size_t maxBytes);
    void Close();

private:
    Archive(::zip* handle, std::string path) : handle(handle), path(std::move(path)) {}

    ::zip* handle = nullptr;
    std::string path;  // for error messages
};

}  // namespace zuv
