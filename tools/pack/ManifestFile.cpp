#include "ManifestFile.h"

#include <filesystem>
#include <system_error>

#include "platform/io/Files.h"

using namespace zuv;

Result<SongArchives> ManifestFile::Read(const std::string& path) {
    std::error_code ec;
    // symlink_status: a link to nowhere is a file that cannot be read, not a place for a new one.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found)
        return SongArchives{};
    Result<std::string> text = Files::ReadText(path);
    if (!text) return Error{"the song manifest cannot be read: " + text.error().message};
    Result<SongArchives> manifest = SongArchives::Parse(*text);
    if (!manifest) return Error{path + " is not a song manifest (" + manifest.error().message + ")"};
    return manifest;
}

Status ManifestFile::Write(const std::string& path, const SongArchives& manifest) {
    return Files::WriteText(path, manifest.Text());
}
