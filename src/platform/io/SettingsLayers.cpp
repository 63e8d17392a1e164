/*
 * Reads the game's settings as layers of JSON objects: the shipped defaults, then the system's
 * file, then the user's. Load picks the paths and Read turns them into layers, skipping a missing
 * or broken file so that the others still count. Merged and Overriding both rely on the order of
 * the overrides, where a later layer outranks an earlier one.
 */
#include "platform/io/SettingsLayers.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>

#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"

namespace zuv {
namespace {

// Each reader of the settings (content server, ads, privacy link) reads the layers as the game
// starts: a broken file is told once, not once per reader.
void LogOnce(const std::string& line) {
    static std::mutex mutex;
    static std::set<std::string> told;
    constexpr size_t kMostRemembered = 64;
    {
        // Check and insert share one lock, so two threads with the same line log it once. The lock
        // ends before the logging call.
        std::lock_guard lock(mutex);
        if (told.contains(line)) return;
        // The set stops growing at 64 lines; a further new line is still logged, but again on each
        // repeat.
        if (told.size() < kMostRemembered) told.insert(line);
    }
    Log::Line(line);
}

// The object of one layer; nothing for a missing file, nothing and a log line for a broken one.
std::optional<Json> ReadLayer(const std::string& path) {
    if (!Files::Exists(path)) return std::nullopt;
    Result<std::string> text = Files::ReadText(path, SettingsLayers::kMaxBytes);
    if (!text) {
        LogOnce("settings: " + text.error().message + "; that file is skipped");
        return std::nullopt;
    }
    Result<Json> json = Json::Parse(*text);
    if (!json) {
        LogOnce("settings: " + path + " is not JSON (" + json.error().message + "); that file is skipped");
        return std::nullopt;
    }
    if (!json->IsObject()) {
        LogOnce("settings: " + path + " is not a JSON object of settings; that file is skipped");
        return std::nullopt;
    }
    return std::move(*json);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

SettingsLayers SettingsLayers::Read(const std::string& defaultsFile,
                                    const std::vector<std::string>& overrideFiles) {
    SettingsLayers layers;
    layers.defaultsFile = defaultsFile;
    // ReadLayer passes over a missing file in silence, which suits overrides; missing defaults are
    // logged here instead.
    if (defaultsFile.empty() || !Files::Exists(defaultsFile))
        LogOnce("settings: the game's own settings.json is missing" +
                (defaultsFile.empty() ? std::string() : " (" + defaultsFile + ")") +
                "; built-in defaults are used");
    else if (std::optional<Json> values = ReadLayer(defaultsFile))
        layers.defaults = std::move(*values);
    // A skipped file leaves no empty layer, so overrides can be shorter than overrideFiles; each
    // layer carries its own path for that reason.
    for (const std::string& path : overrideFiles)
        if (std::optional<Json> values = ReadLayer(path))
            layers.overrides.push_back({path, std::move(*values)});
    return layers;
}

SettingsLayers SettingsLayers::Load() {
    return Read(DefaultsFile(), OverrideFiles());
}

std::string SettingsLayers::DefaultsFile() {
    // Searches the content roots, so these must be set before Load; an empty result is handled in
    // Read.
    return Resources::FindPath(kFileName);
}

std::vector<std::string> SettingsLayers::OverrideFiles() {
    std::vector<std::string> files{Files::Join(SystemFolder(), kFileName)};
    if (std::string user = UserFolder(); !user.empty()) files.push_back(Files::Join(user, kFileName));
    return files;
}

std::string SettingsLayers::SystemFolder() {
    std::string moved = Variable(kSystemFolderVariable);
    // A variable set to nothing counts as unset.
    return moved.empty() ? kSystemFolder : moved;
}

std::string SettingsLayers::UserFolder() {
    // The base directory rules: a relative XDG_CONFIG_HOME is ignored.
    std::string config = Variable("XDG_CONFIG_HOME");
    if (!config.empty() && config.front() == '/') return Files::Join(config, "zuvstepper");
    // With HOME=/home/me the result is /home/me/.config/zuvstepper; without HOME there is no user
    // layer.
    std::string home = Variable("HOME");
    if (home.empty()) return {};
    return Files::Join(Files::Join(home, ".config"), "zuvstepper");
}

Json SettingsLayers::Merged() const {
    Json merged = defaults;
    for (const Layer& layer : overrides) merged.Merge(layer.values);
    return merged;
}

const SettingsLayers::Layer* SettingsLayers::Overriding(std::string_view key) const {
    // Searched from the back: a key in both the system's and the user's file gives the user's
    // layer. The pointer leads into overrides and holds only while that vector is alive and
    // unchanged; null means no override has the key.
    for (auto layer = overrides.rbegin(); layer != overrides.rend(); ++layer)
        if (layer->values.Has(key)) return &*layer;
    return nullptr;
}

}  // namespace zuv
