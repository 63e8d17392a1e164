#include "platform/audio/SndfileLibrary.h"

#include <memory>

#include "platform/core/DynamicLibrary.h"

namespace zuv {
namespace {

struct Loaded {
    std::unique_ptr<SndfileLibrary> library;
    std::string error;
};

Loaded Load() {
    constexpr const char* kName = "libsndfile.so.1";
    Loaded loaded;
    void* handle = DynamicLibrary::Open(kName, loaded.error);
    if (!handle) return loaded;
    auto library = std::make_unique<SndfileLibrary>();
#define ZUV_SNDFILE_LOOKUP(name) \
    if (!DynamicLibrary::Find(handle, kName, "sf_" #name, library->name, loaded.error)) return loaded;
    ZUV_SNDFILE_FUNCTIONS(ZUV_SNDFILE_LOOKUP)
#undef ZUV_SNDFILE_LOOKUP
    loaded.library = std::move(library);
    return loaded;
}

const Loaded& Once() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const SndfileLibrary* SndfileLibrary::Get() { return Once().library.get(); }

const std::string& SndfileLibrary::loadError() { return Once().error; }

}  // namespace zuv
