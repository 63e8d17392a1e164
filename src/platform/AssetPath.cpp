/*
 * Tries the content folders in a fixed order and gives the first match that is a regular file; a
 * refused name and a file not found both come back empty.
 */
#include "platform/AssetPath.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#ifndef ZUV_BUILD_CONTENT_DIR
#define ZUV_BUILD_CONTENT_DIR ""
#endif

namespace zuv {

std::string AssetPath::Find(std::string_view relative) {
    // Names come from the scene, never from outside, but stay inside the content folders anyway.
    if (relative.empty() || relative.front() == '/' || relative.find("..") != std::string_view::npos) return {};
    // Worked out once, on the first call. SDL allocates the string, so it is freed here, and a
    // null one leaves an empty root, which the loop skips.
    static const std::string baseContent = [] {
        char* base = SDL_GetBasePath();
        std::string dir = base ? std::string(base) + "content" : std::string();
        SDL_free(base);
        return dir;
    }();
    const std::string roots[] = {ZUV_BUILD_CONTENT_DIR, std::string(ZUV_SOURCE_DIR) + "/content", baseContent};
    std::error_code ec;
    for (const std::string& root : roots) {
        if (root.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(root) / relative;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

}  // namespace zuv
