// Where the songs come from: the content server's base address and, for a private server, a
// certificate authority to trust besides the system's. From the settings layers ("contentUrl",
// "contentCa"; the game's own settings.json, the operator's, the player's); the command line's
// --content-url and --content-ca override them. The address may also be a file: address of a
// folder on this machine; when no layer over the game's own settings and no command line names
// one, and the content folder holds the songs package's folder "archives", the songs come from there.
#pragma once

#include <string>

#include "platform/core/Result.h"

namespace zuv {
class SettingsLayers;
}

struct ContentSettings {
    std::string contentUrl;  // address whose path ends in "song_"; the level id follows it
    std::string contentCa;   // PEM file of an extra certificate authority; empty for none

    static constexpr const char* kArchivesFolder = "archives";  // in the content folder: the songs package

    // The settings layers' values with the non-empty overrides applied, checked: an https: address
    // (plain http: only to this machine) or a file: address of an existing folder, and a CA file
    // that exists. An error says what to fix and which file said it.
    static zuv::Result<ContentSettings> Resolve(const std::string& urlOverride = {},
                                                const std::string& caOverride = {});
    static zuv::Result<ContentSettings> Resolve(const zuv::SettingsLayers& layers,
                                                const std::string& urlOverride,
                                                const std::string& caOverride);
    // What song deliveries made from now on use. Until it is called they resolve the settings file
    // alone; a broken file is logged and leaves no address, so every download fails visibly.
    static void Use(ContentSettings settings);
    static const ContentSettings& Current();
};
