#include "platform/audio/AubioLibrary.h"

#include <memory>

#include "platform/core/DynamicLibrary.h"

namespace zuv {
namespace {

struct Loaded {
    std::unique_ptr<AubioLibrary> library;
    std::string error;
};

Loaded Load() {
    constexpr const char* kName = "libaubio.so.5";
    Loaded loaded;
    void* handle = DynamicLibrary::Open(kName, loaded.error);
    if (!handle) return loaded;
    auto library = std::make_unique<AubioLibrary>();
#define ZUV_AUBIO_LOOKUP(name) \
    if (!DynamicLibrary::Find(handle, kName, #name, library->name, loaded.error)) return loaded;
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

const std::string& AubioLibrary::loadError() { return Once().error; }

}  // namespace zuv
