// Any text read as JSON, then walked the way the catalogue and level maps are read.
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/io/Json.h"

namespace {

// Parses the input, then reads each visited value as number, text, array and object whatever its
// real type, so the getters also meet mismatched types. Text that does not parse ends the run
// early.
void Walk(const zuv::Json& value, int depth) {
    if (depth > 80) return;
    if (value.IsArray()) {
        for (size_t i = 0; i < value.Size() && i < 64; ++i) Walk(value.At(i), depth + 1);
    }
    (void)value.AsInt();
    (void)value.AsFloat();
    (void)value.AsString();
    (void)value.GetInt("x");
    (void)value.GetFloat("y");
    (void)value.GetString("name");
    for (const zuv::Json& element : value.GetArray("ListNote")) Walk(element, depth + 1);
    // Followed whether or not the key exists, so the depth check is what ends this recursion:
    // depth 80 is still read, 81 returns.
    Walk(value.Get("Level"), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zuv::Log::SetEcho(false), true);
    (void)quiet;
    auto parsed = zuv::Json::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    Walk(*parsed, 0);
    (void)parsed->Dump();
    return 0;
}
