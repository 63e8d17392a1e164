/*
 * Wraps dlopen and dlsym so that a failure gives null and a reason in words.
 */
#include "platform/core/DynamicLibrary.h"

#include <dlfcn.h>

namespace zuv {

void* DynamicLibrary::Open(const char* soname, std::string& error) {
    // RTLD_NOW makes unresolved functions fail here, where the error can be reported, not at their
    // first call.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : std::string(soname) + " could not be loaded";
    }
    return handle;
}

void* DynamicLibrary::Symbol(void* handle, const char* soname, const char* name, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (!symbol) error = std::string(soname) + " has no " + name;
    return symbol;
}

}  // namespace zuv
