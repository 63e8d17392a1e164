#include "startup/ContentSettings.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/io/SettingsLayers.h"
#include "platform/io/Transfer.h"

using namespace zuv;

namespace {

// Built on first call, so it is ready even during static initialisation; it stays empty until Use
// or Current fills it.
std::optional<ContentSettings>& Chosen() {
    static std::optional<ContentSettings> chosen;
    return chosen;
}

// A setting's value and where it came from, for the messages.
struct Named {
    std::string value;
    std::string origin;  // a settings file, an option, or the songs package
};

// The last layer over the defaults that names key, else the defaults; a value that is not text is
// an error naming its file.
Result<Named> FromLayers(const SettingsLayers& layers, const char* key) {
    const SettingsLayers::Layer* over = layers.Overriding(key);
    const Json& values = over ? over->values : layers.defaults;
    const std::string origin = over ? over->path : layers.defaultsFile;
    if (values.Has(key) && !values.Get(key).IsString())
        return Error{origin + ": \"" + key + "\" must be text"};
    return Named{values.GetString(key), origin};
}

// Without a choice above the game's own settings, the installed songs package wins over the
// content server: its archives are the published ones, checked alike.
std::optional<Named> SongsPackage(const SettingsLayers& layers) {
    if (layers.Overriding("contentUrl")) return std::nullopt;
    std::string folder = Resources::FindFolder(ContentSettings::kArchivesFolder);
    if (folder.empty()) return std::nullopt;
    return Named{FileUrl::FromPath(Files::Join(folder, "song_")), "the songs package in " + folder};
}

std::string From(const Named& named) {
    return named.origin.empty() ? std::string() : " (from " + named.origin + ")";
}

Result<Named> ChooseUrl(const SettingsLayers& layers, const std::string& urlOverride) {
    if (!urlOverride.empty()) return Named{urlOverride, "--content-url"};
    if (std::optional<Named> package = SongsPackage(layers)) return *package;
    return FromLayers(layers, "contentUrl");
}

Result<Named> ChooseCa(const SettingsLayers& layers, const std::string& caOverride) {
    if (!caOverride.empty()) return Named{caOverride, "--content-ca"};
    return FromLayers(layers, "contentCa");
}

}  // namespace

Result<ContentSettings> ContentSettings::Resolve(const std::string& urlOverride,
                                                 const std::string& caOverride) {
    return Resolve(SettingsLayers::Load(), urlOverride, caOverride);
}

Result<ContentSettings> ContentSettings::Resolve(const SettingsLayers& layers, const std::string& urlOverride,
                                                 const std::string& caOverride) {
    Result<Named> url = ChooseUrl(layers, urlOverride);
    if (!url) return url.error();
    Result<Named> ca = ChooseCa(layers, caOverride);
    if (!ca) return ca.error();
    const std::string from = From(*url);

    if (std::string why = Transfer::RefusedUrl(url->value); !why.empty())
        return Error{"content server address" + from + ": " + why};
    if (!ca->value.empty() && !Files::Exists(ca->value))
        return Error{"content server CA file " + ca->value + From(*ca) + " does not exist"};
    // Not refused: a server may lay its files out otherwise, but the request would likely miss.
    const std::string suffix = "song_";
    if (!url->value.ends_with(suffix))
        Log::Line("content server address " + url->value + from +
                  " does not end in \"song_\"; the level id is appended to it as it is");
    return ContentSettings{url->value, ca->value};
}

void ContentSettings::Use(ContentSettings settings) {
    Chosen() = std::move(settings);
}

const ContentSettings& ContentSettings::Current() {
    if (!Chosen()) {
        Result<ContentSettings> resolved = Resolve();
        if (resolved) {
            Chosen() = *resolved;
        } else {
            Log::Line(resolved.error().message + "; songs cannot be downloaded");
            // Storing empty settings makes the failure final until Use is called, so the file is
            // not read and the error not logged on each later call.
            Chosen() = ContentSettings{};
        }
    }
    return *Chosen();
}
