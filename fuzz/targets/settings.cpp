// Any text as content/settings.json, and as a --ads file: read by every reader the game has
// (content server, ad network, privacy link), also as a layer over itself. Bad settings are logged
// and the defaults used, never a crash; a file: address from them names the path it was made of.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ads/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Json.h"
#include "platform/io/Links.h"
#include "platform/io/Resources.h"
#include "platform/io/SettingsLayers.h"
#include "startup/ContentSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        zuv::Log::SetEcho(false);
        std::string d = "/tmp/zuv-fuzz-settings-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        zuv::Resources::SetContentRoots({d});
        return d;
    }();
    const std::string path = dir + "/settings.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return 0;
    }
    (void)ContentSettings::Resolve();
    (void)ContentSettings::Resolve("http://127.0.0.1:8080/song_", "");
    zuv::AdSettings ads = zuv::AdSettings::FromSettings();
    (void)zuv::AdSettings::ViewerName(ads.viewer);
    (void)zuv::AdSettings::FromFile(path, ads);
    (void)zuv::SettingsLayers::Read(path, {path}).Merged();
    if (auto json = zuv::Json::Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (auto named = zuv::FileUrl::PathOf(json->GetString("contentUrl"))) {
            auto again = zuv::FileUrl::PathOf(zuv::FileUrl::FromPath(*named));
            if (!again || *again != *named) __builtin_trap();
        }
        (void)zuv::Links::IsAllowed(json->GetString("privacyUrl"));
        (void)zuv::AdSettings::ParseViewer(json->Get("ads").GetString("viewer"));
        (void)zuv::AdSettings::ParseOrder(json->Get("ads").GetString("order"));
    }
    return 0;
}
