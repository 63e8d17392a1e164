/*
 * Fills a table of libsndfile function pointers on the first request and keeps the outcome, table
 * or error, for the rest of the process.
 */
#include "platform/audio/SndfileLibrary.h"

#include "platform/core/DynamicLibrary.h"

namespace zuv {
namespace {

constexpr const char* kName = "libsndfile.so.1";

const DynamicLibrary::Loaded<SndfileLibrary>& Once() {
    static const DynamicLibrary::Loaded<SndfileLibrary> loaded =
        DynamicLibrary::Load<SndfileLibrary>(kName, [](void* handle, SndfileLibrary& f, std::string& error) {
// One missing symbol fails the whole load, so a table that exists has every pointer set.
#define ZUV_LOOKUP(name) \
    if (!DynamicLibrary::Find(handle, kName, "sf_" #name, f.name, error)) return false;
            ZUV_SNDFILE_FUNCTIONS(ZUV_LOOKUP)
#undef ZUV_LOOKUP
            return true;
        });
    return loaded;
}

}  // namespace

const SndfileLibrary* SndfileLibrary::Get() { return Once().functions.get(); }

const std::string& SndfileLibrary::loadError() { return Once().error; }

}  // namespace zuv
