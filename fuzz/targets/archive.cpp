// Any bytes as a downloaded song archive, read with the limits of a song.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/io/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zuv::Log::SetEcho(false), true);
    (void)quiet;
    static const std::string path = "/tmp/zuv-fuzz-archive-" + std::to_string(::getpid());
    // A plain write: the game's own atomic write syncs to disk, which would cost every input a flush.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return 0;
    }
    auto archive = zuv::Archive::Open(path);
    if (archive) {
        (void)archive->ReadEntry("song_2.ogg", 16u * 1024 * 1024);
        (void)archive->ReadEntry("song_2.ogg", 1024);
    }
    return 0;
}
