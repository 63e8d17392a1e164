// A song file on disk (Ogg Vorbis) opened as a streamed clip: the player's imported songs and a
// designer's song named on the command line. Each caller words its own message, so the two steps
// that can fail are told apart.
#pragma once

#include <memory>
#include <string>

namespace zuv {
class AudioClip;
}

class SongClip {
public:
    struct Opened {
        std::shared_ptr<zuv::AudioClip> clip;  // null when the file gave none
        bool unreadable = false;               // the file could not be read; else it is no Ogg Vorbis song
        std::string why;                       // the reader's or the decoder's message, as they word it
    };

    // The clip is named `name`, as the music player and the trace show it.
    static Opened Open(const std::string& path, const std::string& name);
};
