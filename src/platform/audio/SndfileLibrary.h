// libsndfile, loaded on the first song the player adds rather than linked: with the FLAC, Opus
// and MP3 codecs it brings it would cost every start of the game some 4 ms, before the window
// opens, for the few that add songs of their own.
#pragma once

#include <sndfile.h>

#include <string>

namespace zuv {

// The functions the game calls, each as a member named after it without the "sf_".
#define ZUV_SNDFILE_FUNCTIONS(X)                                                                      \
    X(open) X(close) X(command) X(error) X(strerror) X(format_check) X(get_string) X(set_string)      \
    X(readf_float) X(writef_float)

struct SndfileLibrary {
#define ZUV_SNDFILE_MEMBER(name) decltype(&::sf_##name) name = nullptr;
    ZUV_SNDFILE_FUNCTIONS(ZUV_SNDFILE_MEMBER)
#undef ZUV_SNDFILE_MEMBER

    // Loads it once, from any thread; null when it cannot be, with the reason in loadError().
    static const SndfileLibrary* Get();
    static const std::string& loadError();
};

}  // namespace zuv
