// What ships with the app: text resources by path and packaged files such as the level-1 song.
// Roots are set once at start-up, before other threads read resources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class Resources {
public:
    // Content folders searched in order; by default the build's generated content, then the
    // source tree's content/ folder.
    static void SetContentRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& ContentRoots();

    // A text resource by path without extension: "LevelData/Level_12" is LevelData/Level_12.json.
    static Result<std::string> LoadText(std::string_view path);
    // A packaged file by its path under a content folder, e.g. "songs/song_1.ogg".
    static Result<std::vector<uint8_t>> LoadBytes(std::string_view relativePath);
    // The file a relative path names in the first content folder that has it; empty if none does.
    static std::string FindPath(std::string_view relativePath);
    // The folder a relative path names in the first content folder that has one, as an absolute
    // path; empty if none does.
    static std::string FindFolder(std::string_view relativePath);
};

}  // namespace zuv
