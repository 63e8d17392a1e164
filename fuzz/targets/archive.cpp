// Any bytes as a downloaded song archive, read with the limits of a song.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/io/Archive.h"
#include "platform/io/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zuv::Log::SetEcho(false), true);
    (void)quiet;
    static const std::string path = "/tmp/zuv-fuzz-archive-" + std::to_string(::getpid());
    if (!zuv::Files::WriteBytes(path, {data, size})) return 0;
    auto archive = zuv::Archive::Open(path);
    if (archive) {
        (void)archive->ReadEntry("song_2.ogg", 16u * 1024 * 1024);
        (void)archive->ReadEntry("song_2.ogg", 1024);
    }
    return 0;
}
