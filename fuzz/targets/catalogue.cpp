// Any text as the level catalogue: the list is built, or the catalogue is refused, never a crash.
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "progress/DATA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zuv::Log::SetEcho(false), true);
    (void)quiet;
    DATA::listLevels.clear();
    DATA::strData.assign(reinterpret_cast<const char*>(data), size);
    DATA::getJsonDataLevel();
    for (const auto& level : DATA::listLevels) (void)level.nameLevel.size();
    DATA::listLevels.clear();
    return 0;
}
