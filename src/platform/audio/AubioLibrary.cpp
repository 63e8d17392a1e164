/*
 * Looks up the listed aubio functions on the first call of Get or loadError and keeps the outcome,
 * a failure included, so a failed load is not tried again.
 */
#include "platform/audio/AubioLibrary.h"

#include "platform/core/DynamicLibrary.h"

namespace zuv {
namespace {

constexpr const char* kName = "libaubio.so.5";

const DynamicLibrary::Loaded<AubioLibrary>& Once() {
    static const DynamicLibrary::Loaded<AubioLibrary> loaded =
        DynamicLibrary::Load<AubioLibrary>(kName, [](void* handle, AubioLibrary& f, std::string& error) {
// One missing function fails the whole load.
#define ZUV_LOOKUP(name) \
    if (!DynamicLibrary::Find(handle, kName, "" #name, f.name, error)) return false;
            ZUV_AUBIO_FUNCTIONS(ZUV_LOOKUP)
#undef ZUV_LOOKUP
            return true;
        });
    return loaded;
}

}  // namespace

const AubioLibrary* AubioLibrary::Get() {
    return Once().functions.get();
}

const std::string& AubioLibrary::loadError() {
    return Once().error;
}

}  // namespace zuv
