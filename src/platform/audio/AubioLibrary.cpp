#include "platform/audio/AubioLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace zuv {
namespace {

struct Loaded {
    std::unique_ptr<AubioLibrary> library;
    std::string error;
};

Loaded Load() {
    Loaded loaded;
    void* handle = dlopen("libaubio.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        loaded.error = why ? why : "libaubio.so.5 could not be loaded";
        return loaded;
    }
    auto library = std::make_unique<AubioLibrary>();
    // The library stays loaded for the life of the process.
#define ZUV_AUBIO_LOOKUP(name)                                                                \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                \
    if (!library->name) {                                                                     \
        loaded.error = "libaubio.so.5 has no " #name;                                         \
        return loaded;                                                                        \
    }
    ZUV_AUBIO_FUNCTIONS(ZUV_AUBIO_LOOKUP)
#undef ZUV_AUBIO_LOOKUP
    loaded.library = std::move(library);
    return loaded;
}

const Loaded& Once() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const AubioLibrary* AubioLibrary::Get() { return Once().library.get(); }

const std::string& AubioLibrary::error() { return Once().error; }

}  // namespace zuv
