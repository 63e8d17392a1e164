#include "platform/io/CurlLibrary.h"

#include <memory>

#include "platform/core/DynamicLibrary.h"

namespace zuv {
namespace {

struct Loaded {
    std::unique_ptr<CurlLibrary> library;
    std::string error;
};

Loaded Load() {
    constexpr const char* kName = "libcurl.so.4";
    Loaded loaded;
    void* handle = DynamicLibrary::Open(kName, loaded.error);
    if (!handle) return loaded;
    auto library = std::make_unique<CurlLibrary>();
#define ZUV_CURL_LOOKUP(name) \
    if (!DynamicLibrary::Find(handle, kName, "curl_" #name, library->name, loaded.error)) return loaded;
    ZUV_CURL_FUNCTIONS(ZUV_CURL_LOOKUP)
#undef ZUV_CURL_LOOKUP
    // Once, before any other call; the static below keeps every other thread out until it is done.
    if (library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = std::string(kName) + " could not start (curl_global_init failed)";
        return loaded;
    }
    loaded.library = std::move(library);
    return loaded;
}

const Loaded& Once() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() { return Once().library.get(); }

const std::string& CurlLibrary::loadError() { return Once().error; }

}  // namespace zuv
