// Finds a packaged file: the build's content folder first, then the source tree's content/, then
// content/ beside the executable.
#pragma once

#include <string>
#include <string_view>

namespace zuv {

class AssetPath {
public:
    // The full path of `relative` (e.g. "art/ball.svg"), or empty if no content folder has it.
    static std::string Find(std::string_view relative);
};

}  // namespace zuv
