#include "platform/io/Archive.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <ctime>

#include "platform/io/Files.h"

namespace zuv {
namespace {

constexpr time_t kEntryTime = 1577836800;  // 2020-01-01 00:00:00 UTC

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

Result<Archive> Archive::Open(const std::string& path) {
    // Only a regular file: a FIFO or a device put in the archive's place would block or never end.
    Result<int> opened = Files::OpenRegular(path);
    if (!opened) return Error{"cannot open archive " + opened.error().message};
    int code = 0;
    // CHECKCONS compares the central directory with each local header, so a truncated or patched
    // file fails here rather than later in the middle of an entry. The archive owns the descriptor
    // once it opens.
    zip_t* handle = zip_fdopen(*opened, ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) {
        ::close(*opened);
        return Error{"cannot open archive " + path + ": " + ZipErrorText(code)};
    }
    return Archive(handle, path);
}

Archive::Archive(Archive&& other) noexcept : handle(other.handle), path(std::move(other.path)) {
    other.handle = nullptr;
}

Archive& Archive::operator=(Archive&& other) noexcept {
    if (this != &other) {
        Close();
        handle = other.handle;
        path = std::move(other.path);
        other.handle = nullptr;
    }
    return *this;
}

Archive::~Archive() {
    Close();
}

void Archive::Close() {
    if (handle) zip_discard(handle);  // read-only: nothing to write back
    handle = nullptr;
}

Result<std::vector<uint8_t>> Archive::ReadEntry(std::string_view name, size_t maxBytes) {
    std::string entry(name);
    std::string where = entry + " in " + path;
    if (!handle) return Error{"archive is closed, reading " + where};
    zip_int64_t index = zip_name_locate(handle, entry.c_str(), 0);
    if (index < 0) return Error{"no entry " + where};
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(handle, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
        return Error{"cannot read the size of " + where};
    if (stat.size > maxBytes)
        return Error{where + " is " + std::to_string(stat.size) + " bytes, over the limit of " +
                     std::to_string(maxBytes)};

    zip_file_t* file = zip_fopen_index(handle, static_cast<zip_uint64_t>(index), 0);
    if (!file) return Error{"cannot open " + where + ": " + zip_strerror(handle)};
    // Read up to one byte more than declared: data longer than its header says shows up as a count
    // mismatch, and reading to the end is what makes libzip verify the checksum. The buffer grows
    // with the data that really arrives, so a tiny archive that declares a huge entry costs little.
    size_t declared = static_cast<size_t>(stat.size);
    const size_t wanted = declared + 1;
    std::vector<uint8_t> bytes(std::min<size_t>(wanted, 64 * 1024));
    size_t total = 0;
    while (total < wanted) {
        if (total == bytes.size()) bytes.resize(std::min(wanted, bytes.size() * 2));
        zip_int64_t n = zip_fread(file, bytes.data() + total, bytes.size() - total);
        if (n < 0) {
            std::string reason = zip_file_strerror(file);
            zip_fclose(file);
            return Error{"damaged entry " + where + ": " + reason};
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
    }
    int closed = zip_fclose(file);
    if (total != declared)
        return Error{"damaged entry " + where + ": " + std::to_string(total) + " bytes where " +
                     std::to_string(declared) + " were declared"};
    if (closed != 0) return Error{"damaged entry " + where + ": " + ZipErrorText(closed)};
    bytes.resize(declared);
    return bytes;
}

Status Archive::Write(const std::string& path, const std::vector<ArchiveEntry>& entries, bool compress) {
    int code = 0;
    zip_t* handle = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!handle) return Error{"cannot create archive " + path + ": " + ZipErrorText(code)};
    for (const ArchiveEntry& entry : entries) {
        // The buffers stay alive until zip_close below, so libzip may refer to them without copying.
        zip_source_t* source = zip_source_buffer(handle, entry.bytes.data(), entry.bytes.size(), 0);
        zip_int64_t index =
            source ? zip_file_add(handle, entry.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                   : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            std::string reason = zip_strerror(handle);
            zip_discard(handle);
            return Error{"cannot add " + entry.name + " to " + path + ": " + reason};
        }
        zip_set_file_compression(handle, static_cast<zip_uint64_t>(index),
                                 compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // One fixed time stamp: the same entries always give the same archive, byte for byte.
        zip_file_set_mtime(handle, static_cast<zip_uint64_t>(index), kEntryTime, 0);
    }
    // libzip writes to a temporary file and renames it over the target on close.
    if (zip_close(handle) != 0) {
        std::string reason = zip_strerror(handle);
        zip_discard(handle);
        return Error{"cannot write archive " + path + ": " + reason};
    }
    return Ok{};
}

}  // namespace zuv
