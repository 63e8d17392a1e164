// The song archives the app knows: the manifest "SongArchives" shipped with the app (level id ->
// the archive's size and SHA-256, written by tools/pack), and the checks an archive file passes
// before its song is played, whether it was just downloaded or found in the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Result.h"

class SongArchives {
public:
    struct Expected {
        uint64_t size = 0;
        std::string sha256;  // 64 lower-case hex digits
    };

    // The shipped manifest; a missing or broken one is logged and knows no archive, so every
    // check fails and says why.
    static SongArchives Load();
    static zuv::Result<SongArchives> Parse(std::string_view json);

    const Expected* Find(int32_t id) const;

    // The archive of level id, added or put in place of the one the manifest had (tools/pack).
    void Put(int32_t id, Expected expected);
    size_t Count() const { return archives.size(); }
    // The manifest as it ships: ids in ascending order, two-space indents and a final newline, so
    // that the same archives always give the same bytes. Parse reads it back.
    std::string Text() const;

    // The song of level id from the archive file at path: the file's size and SHA-256 match the
    // manifest, it opens as an archive, holds "song_<id>.ogg", and that clip passes the Ogg checks
    // and opens for streaming. The error names the first check that failed.
    zuv::Result<std::shared_ptr<zuv::AudioClip>> OpenSong(const std::string& path, int32_t id) const;

private:
    std::map<int32_t, Expected> archives;
    std::string problem;  // why the manifest knows nothing, when it does not load
};
