/*
 * Chooses the folders that content is read from. Use takes the executable's folder from
 * ProgramDir, has Places turn it and the command-line choice into an ordered list, lets Find stop
 * at the first place that passes, and hands that place's roots to Resources. When none passes,
 * Resources is not touched and the error goes back to the caller.
 */
#include "platform/io/ContentSearch.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "platform/io/Files.h"
#include "platform/io/Resources.h"

#ifndef ZUV_GENERATED_CONTENT_DIR
#define ZUV_GENERATED_CONTENT_DIR ""
#endif
#ifndef ZUV_SOURCE_DIR
#define ZUV_SOURCE_DIR "."
#endif

namespace zuv {
namespace {

namespace fs = std::filesystem;

// Works on the text of the path, so the folder need not exist: "/opt/game/bin/../share/zuvstepper"
// becomes "/opt/game/share/zuvstepper". If no absolute form can be had, the path is normalised as
// given.
std::string Normal(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    fs::path normal = (ec ? fs::path(path) : absolute).lexically_normal();
    // A path that ends in a separator has an empty file name: "/data/content/" becomes
    // "/data/content", while the root "/" stays as it is.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal.string();
}

// Compares the folders on disk rather than their spelling, so a symbolic link to the build folder
// matches too. A folder that does not exist gives false, not an exception.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

// The build writes its programs beside its generated content folder.
std::string BuildDir() {
    std::string generated = ZUV_GENERATED_CONTENT_DIR;
    return generated.empty() ? std::string() : fs::path(generated).parent_path().string();
}

// One root with the catalogue is enough; the others may lack it. A root that cannot be examined
// counts as not holding it.
bool HoldsCatalogue(const ContentSearch::Place& place) {
    std::error_code ec;
    for (const std::string& root : place.roots)
        if (fs::is_regular_file(Files::Join(root, ContentSearch::kCatalogue), ec)) return true;
    return false;
}

}  // namespace

std::vector<ContentSearch::Place> ContentSearch::Places(const std::string& contentDir,
                                                        const std::string& programDir) {
    if (!contentDir.empty()) return {{"--content-dir", {Normal(contentDir)}}};
    std::vector<Place> places;
    if (!programDir.empty())
        places.push_back({"beside the program", {Normal(Files::Join(programDir, kInstallDir))}});
    if (SameFolder(programDir, BuildDir()))
        places.push_back(
            {"the build tree", {ZUV_GENERATED_CONTENT_DIR, Normal(Files::Join(ZUV_SOURCE_DIR, "content"))}});
    return places;
}

Result<ContentSearch::Place> ContentSearch::Find(const std::vector<Place>& places) {
    std::string looked;
    for (const Place& place : places) {
        if (HoldsCatalogue(place)) return place;
        for (const std::string& root : place.roots) looked += "\n  " + root + " (" + place.what + ")";
    }
    // Nothing was listed because Places had neither an explicit folder nor a program folder to
    // start from.
    if (looked.empty()) looked = "\n  (nowhere: the program's own folder is unknown)";
    return Error{std::string("no game content: none of these folders holds the catalogue ") + kCatalogue +
                 ":" + looked + "\nInstall the game's data, or name its folder with --content-dir DIR."};
}

Status ContentSearch::Use(const std::string& contentDir) {
    Result<Place> found = Find(Places(contentDir, ProgramDir()));
    if (!found) return found.error();
    Resources::SetContentRoots(found->roots);
    return Ok{};
}

std::string ContentSearch::ProgramDir() {
    // SDL_GetBasePath needs no SDL_Init; it resolves the program's own file and ends with a separator.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = base;
    SDL_free(base);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace zuv
