// A shared library opened when first needed rather than linked, for the parts of the game few
// sessions use (downloads, songs of the player's own): every start of the game would otherwise pay
// for loading them and everything they bring.
#pragma once

#include <memory>
#include <string>

namespace zuv {

class DynamicLibrary {
public:
    // Opens `soname` for the life of the process; null with the reason in `error` when it cannot be.
    static void* Open(const char* soname, std::string& error);
    // The function `name` of an opened library into `slot`; false with the reason in `error`.
    template <typename Function>
    static bool Find(void* handle, const char* soname, const char* name, Function& slot, std::string& error) {
        slot = reinterpret_cast<Function>(Symbol(handle, soname, name, error));
        return slot != nullptr;
    }

    // A table of functions read from a library, or why there is none.
    template <typename Functions>
    struct Loaded {
        std::unique_ptr<Functions> functions;
        std::string error;
    };
    // Opens `soname` and has `find(handle, functions, error)` fill the table; false from it, or a
    // library that cannot be opened, leaves the table null.
    template <typename Functions, typename FindAll>
    static Loaded<Functions> Load(const char* soname, FindAll findAll) {
        Loaded<Functions> loaded;
        void* handle = Open(soname, loaded.error);
        if (!handle) return loaded;
        auto functions = std::make_unique<Functions>();
        if (findAll(handle, *functions, loaded.error)) loaded.functions = std::move(functions);
        return loaded;
    }

private:
    static void* Symbol(void* handle, const char* soname, const char* name, std::string& error);
};

}  // namespace zuv
