/*
 * Finds shipped files by relative path in an ordered list of content folders and reads them. Both
 * loaders go through FindPath, which takes the first folder that has the file, so an earlier
 * folder hides a file of the same path in a later one. The list is one shared static without a
 * lock, so replacing it must not overlap a lookup.
 */
#include "platform/io/Resources.h"

#include <filesystem>
#include <system_error>

#include "platform/io/Files.h"

#ifndef ZUV_GENERATED_CONTENT_DIR
#define ZUV_GENERATED_CONTENT_DIR ""
#endif
#ifndef ZUV_SOURCE_DIR
#define ZUV_SOURCE_DIR "."
#endif

namespace zuv {
namespace {

std::vector<std::string>& Roots() {
    static std::vector<std::string> roots = [] {
        std::vector<std::string> defaults;
        if (std::string(ZUV_GENERATED_CONTENT_DIR).size() > 0)
            defaults.emplace_back(ZUV_GENERATED_CONTENT_DIR);
        defaults.emplace_back(Files::Join(ZUV_SOURCE_DIR, "content"));
        return defaults;
    }();
    return roots;
}

// Resource paths are relative and stay inside the content folders.
bool IsContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    // Whole path parts are compared: "songs/../x" is refused, while "songs/a..b" passes.
    for (const auto& part : std::filesystem::path(path)) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

void Resources::SetContentRoots(std::vector<std::string> roots) {
    Roots() = std::move(roots);
}

const std::vector<std::string>& Resources::ContentRoots() {
    return Roots();
}

std::string Resources::FindPath(std::string_view relativePath) {
    if (!IsContentPath(relativePath)) return {};
    std::error_code ec;
    for (const std::string& root : Roots()) {
        std::string candidate = Files::Join(root, relativePath);
        // With ec passed, a candidate that cannot be examined counts as absent and the search goes
        // on instead of throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::string Resources::FindFolder(std::string_view relativePath) {
    if (!IsContentPath(relativePath)) return {};
    std::error_code ec;
    for (const std::string& root : Roots()) {
        std::string candidate = Files::Join(root, relativePath);
        if (!std::filesystem::is_directory(candidate, ec)) continue;
        std::filesystem::path absolute = std::filesystem::absolute(candidate, ec);
        // Normalizing drops the dot a relative root leaves: run in /work, "./content/songs"
        // becomes /work/./content/songs, then /work/content/songs. If absolute() fails, the joined
        // path is returned as it is.
        return ec ? candidate : absolute.lexically_normal().string();
    }
    return {};
}

Result<std::string> Resources::LoadText(std::string_view path) {
    std::string file = std::string(path) + ".json";
    std::string found = FindPath(file);
    if (found.empty()) return Error{"missing text resource " + std::string(path) + " (" + file + ")"};
    return Files::ReadText(found);
}

Result<std::vector<uint8_t>> Resources::LoadBytes(std::string_view relativePath) {
    std::string found = FindPath(relativePath);
    if (found.empty()) return Error{"missing resource " + std::string(relativePath)};
    return Files::ReadBytes(found);
}

}  // namespace zuv
