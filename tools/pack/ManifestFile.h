// The song manifest file that pack adds to: read whole, changed in memory, written back whole.
// Levels packed before stay in it, so publishing one more song keeps every other level playable.
#pragma once

#include <string>

#include "platform/core/Result.h"
#include "startup/SongArchives.h"

class ManifestFile {
public:
    // The manifest at path, checked as the game checks it; no file there starts an empty one.
    // A file that cannot be read or is not a manifest is refused, and the error names it.
    static zuv::Result<SongArchives> Read(const std::string& path);

    // The whole manifest or nothing: written beside the file, then renamed over it.
    static zuv::Status Write(const std::string& path, const SongArchives& manifest);
};
