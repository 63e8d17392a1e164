// A song a designer names on the command line (--song of record, play-map, lint-map, levelgen):
// read and checked before anything starts, so that a file that is not an Ogg Vorbis song ends the
// command with a message instead of a silent session.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace zuv {
class AudioClip;
}

class SongFile {
public:
    // The song as a streamed clip named after its path; the error names the file and what is wrong.
    static zuv::Result<std::shared_ptr<zuv::AudioClip>> Open(const std::string& path);
};
