/*
 * Loads libcurl at run time and keeps the one outcome, a table of functions or an error text, in a
 * static. Get and loadError both go through Once, so whichever comes first does the loading, and a
 * failure is remembered rather than tried again.
 */
#include "platform/io/CurlLibrary.h"

#include "platform/core/DynamicLibrary.h"

namespace zuv {
namespace {

constexpr const char* kName = "libcurl.so.4";

const DynamicLibrary::Loaded<CurlLibrary>& Once() {
    static const DynamicLibrary::Loaded<CurlLibrary> loaded =
        DynamicLibrary::Load<CurlLibrary>(kName, [](void* handle, CurlLibrary& f, std::string& error) {
// For easy_init this looks up "curl_easy_init" and fills f.easy_init; the first name not found
// ends the load.
#define ZUV_LOOKUP(name) \
    if (!DynamicLibrary::Find(handle, kName, "curl_" #name, f.name, error)) return false;
            ZUV_CURL_FUNCTIONS(ZUV_LOOKUP)
#undef ZUV_LOOKUP
            // Once, before any other call; the static keeps every other thread out until it is done.
            if (f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                error = std::string(kName) + " could not start (curl_global_init failed)";
                return false;
            }
            return true;
        });
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
    return Once().functions.get();
}

const std::string& CurlLibrary::loadError() {
    return Once().error;
}

}  // namespace zuv
