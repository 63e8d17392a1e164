/*
 * Works out the content server's address and extra certificate file, and holds the values in force
 * for the whole process. Resolve merges the settings file with the overrides and checks the result
 * without storing it. Use stores a value; Current returns the stored one, resolving the file
 * itself if nothing was stored before.
 */
#include "startup/ContentSettings.h"

#include <optional>

#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Http.h"
#include "platform/io/Json.h"
#include "platform/io/Resources.h"

using namespace zuv;

namespace {

// Built on first call, so it is ready even during static initialisation; it stays empty until Use
// or Current fills it.
std::optional<ContentSettings>& Chosen() {
    static std::optional<ContentSettings> chosen;
    return chosen;
}

Result<ContentSettings> FromFile() {
    Result<std::string> text = Resources::LoadText("settings");
    if (!text) return Error{"no settings file: " + text.error().message};
    Result<Json> json = Json::Parse(*text);
    if (!json) return Error{"settings.json: " + json.error().message};
    return ContentSettings{json->GetString("contentUrl"), json->GetString("contentCa")};
}

}  // namespace

Result<ContentSettings> ContentSettings::Resolve(const std::string& urlOverride, const std::string& caOverride) {
    ContentSettings settings;
    Result<ContentSettings> file = FromFile();
    if (file) settings = *file;
    if (!urlOverride.empty()) settings.contentUrl = urlOverride;
    if (!caOverride.empty()) settings.contentCa = caOverride;
    // A file that cannot be read matters only when no address was given: with an override the
    // file's error is dropped and the checks below judge the override alone.
    if (!file && settings.contentUrl.empty()) return file.error();

    if (std::string why = Http::RefusedUrl(settings.contentUrl); !why.empty())
        return Error{"content server address: " + why};
    if (!settings.contentCa.empty() && !Files::Exists(settings.contentCa))
        return Error{"content server CA file " + settings.contentCa + " does not exist"};
    // Not refused: a server may lay its files out otherwise, but the request would likely miss.
    const std::string suffix = "song_";
    // The length test comes first because the sizes are unsigned: for a 3-character address, 3 - 5
    // would wrap to a huge offset and compare would throw.
    if (settings.contentUrl.size() < suffix.size() ||
        settings.contentUrl.compare(settings.contentUrl.size() - suffix.size(), suffix.size(), suffix) != 0)
        Log::Line("content server address " + settings.contentUrl +
                  " does not end in \"song_\"; the level id is appended to it as it is");
    return settings;
}

void ContentSettings::Use(ContentSettings settings) { Chosen() = std::move(settings); }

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
