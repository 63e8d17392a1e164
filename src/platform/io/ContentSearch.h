// Where the game's content lies (catalogue, level maps, art, songs, effects, settings): the folder
// named on the command line, else the installed copy beside the program (<bin>/../share/zuvstepper),
// else the build tree when the program runs from the folder it was built in. A place counts when
// it holds the catalogue, Level.json.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class ContentSearch {
public:
    struct Place {
        std::string what;                // how it was chosen: "--content-dir", "beside the program", ...
        std::vector<std::string> roots;  // content folders, searched in order
    };

    // The places to look, in order. An explicit folder is the only place; otherwise the install
    // beside `programDir`, then the build tree if `programDir` is the build's own folder.
    static std::vector<Place> Places(const std::string& contentDir, const std::string& programDir);
    // The first place that holds the catalogue; else an error naming every place looked.
    static Result<Place> Find(const std::vector<Place>& places);
    // Finds the content of the running program and makes it the resources' roots.
    static Status Use(const std::string& contentDir);
    // The running program's folder, without a trailing separator.
    static std::string ProgramDir();

    static constexpr const char* kCatalogue = "Level.json";
    static constexpr const char* kInstallDir = "../share/zuvstepper";  // from the program's folder
};

}  // namespace zuv
