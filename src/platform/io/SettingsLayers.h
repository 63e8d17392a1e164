// The game's settings, read from layers of settings.json: the content folder's (the defaults that
// come with the game), the operator's (/etc/zuvstepper) and the player's ($XDG_CONFIG_HOME/zuvstepper,
// else ~/.config/zuvstepper). Each layer overrides the ones before it key by key, objects such as
// "ads" field by field; the command line goes over them all. A missing layer is skipped; a broken
// one (not JSON, not an object, not a regular file, larger than kMaxBytes) is logged with its path
// and skipped, and the others still apply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/Json.h"

namespace zuv {

class SettingsLayers {
public:
    struct Layer {
        std::string path;  // the file it was read from
        Json values;       // its object
    };

    std::string defaultsFile;        // the content folder's settings.json, as given to Read
    Json defaults = Json::Object();  // its object; empty when missing or broken
    std::vector<Layer> overrides;    // the operator's and the player's layers that were read, in order

    static constexpr size_t kMaxBytes = 1024 * 1024;  // far above any real settings file
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kSystemFolder = "/etc/zuvstepper";
    // Names another folder for the operator's layer, for tests of an installed copy.
    static constexpr const char* kSystemFolderVariable = "ZUV_SYSTEM_CONFIG_DIR";

    // The files given, in order: `defaultsFile` first, then each of `overrideFiles` over it.
    static SettingsLayers Read(const std::string& defaultsFile,
                               const std::vector<std::string>& overrideFiles);
    // The game's own layers: Read(DefaultsFile(), OverrideFiles()).
    static SettingsLayers Load();

    static std::string DefaultsFile();  // settings.json of the first content folder with one
    static std::vector<std::string>
    OverrideFiles();                    // the operator's, then the player's when a folder is known
    static std::string SystemFolder();  // $ZUV_SYSTEM_CONFIG_DIR when set, else /etc/zuvstepper
    // $XDG_CONFIG_HOME/zuvstepper when that is an absolute path, else $HOME/.config/zuvstepper;
    // empty when neither is known.
    static std::string UserFolder();

    // Every layer merged, the later ones over the earlier: always an object.
    Json Merged() const;
    // The last layer over the defaults that names `key` at its top, or null when none does.
    const Layer* Overriding(std::string_view key) const;
};

}  // namespace zuv
