// Where the songs come from: the content server's base address and, for a private server, a
// certificate authority to trust besides the system's. Defaults in content/settings.json
// ("contentUrl", "contentCa"); the command line's --content-url and --content-ca override them.
#pragma once

#include <string>

#include "platform/core/Result.h"

struct ContentSettings {
    std::string contentUrl;  // https: address whose path ends in "song_"; the level id follows it
    std::string contentCa;   // PEM file of an extra certificate authority; empty for none

    // The settings file's values with the non-empty overrides applied, checked: an https: address
    // (plain http: only to this machine), and a CA file that exists. An error says what to fix.
    static zuv::Result<ContentSettings> Resolve(const std::string& urlOverride = {},
                                                const std::string& caOverride = {});
    // What song deliveries made from now on use. Until it is called they resolve the settings file
    // alone; a broken file is logged and leaves no address, so every download fails visibly.
    static void Use(ContentSettings settings);
    static const ContentSettings& Current();
};
