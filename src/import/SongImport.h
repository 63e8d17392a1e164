// Importing a song the player brings: the file is decoded once, block by block; each block feeds
// the beat analysis and the Ogg Vorbis encoder at the same time, so a long song is never held
// whole. Its loudness and true peak are measured on the way, and the song is given the gain that
// plays it as loud as the catalogue's songs. A level map is then laid on the song's beat grid (BeatGrid) at a
// speed chosen from how far apart its tiles come, and must pass the map check; a song without a pulse to
// follow gets its strongest onsets instead. A file that cannot be read, is silent, too short or too long is
// refused with a message that says so, and nothing is written.
//
//   Result<MySong> song = SongImport::Import("/music/track.flac", "normal", progress);
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "import/MySongs.h"
#include "platform/core/Result.h"

// A song ready to be saved: its listing, its Ogg Vorbis bytes and its level map.
struct PreparedSong {
    MySong song;
    std::vector<uint8_t> ogg;
    std::string map;
};

class SongImport {
public:
    static constexpr double kMinSeconds = 20;
    static constexpr double kMaxSeconds = 15 * 60;
    // Below this peak (-60 dB) a song counts as silent.
    static constexpr float kSilence = 0.001f;
    // The Vorbis quality a song is kept at: about 128 kbit/s for stereo.
    static constexpr float kQuality = 0.4f;

    static bool IsDifficulty(const std::string& difficulty);

    // Everything but the writing; may run on a worker thread. `progress` hears the share done (0 to
    // 1), at most a hundred times; `cancel`, when it turns true, ends the work with an error.
    static zuv::Result<PreparedSong> Prepare(const std::string& path, const std::string& difficulty,
                                             const std::function<void(double done)>& progress = {},
                                             const std::atomic<bool>* cancel = nullptr);
    // The level of an imported song laid again at another difficulty, from the song as it is kept:
    // no new import. Its listing keeps its id and title.
    static zuv::Result<PreparedSong> PrepareAgain(const MySong& song, const std::string& difficulty,
                                                  const std::function<void(double done)>& progress = {},
                                                  const std::atomic<bool>* cancel = nullptr);
    // PrepareAgain, then replace the song's level (MySongs::Replace).
    static zuv::Result<MySong> LayAgain(const MySong& song, const std::string& difficulty,
                                        const std::function<void(double done)>& progress = {});
    // Prepare, then save under a new id (MySongs::Save).
    static zuv::Result<MySong> Import(const std::string& path, const std::string& difficulty,
                                      const std::function<void(double done)>& progress = {});

    // The onsets a level of `perSecond` tiles a second keeps, in time order: those on the beats
    // the tempo tracker marked first, then the strongest of the others; all of them when the song
    // is no busier than that.
    static std::vector<double> PickNotes(const std::vector<double>& onsets,
                                         const std::vector<float>& strengths,
                                         const std::vector<double>& beats, double perSecond);
    // The ball's speed for these note times: the busier the song, the faster, so that tiles stand
    // far enough apart to read; harder levels run faster still.
    static int32_t SpeedFor(const std::vector<double>& notes, const std::string& difficulty);
    // What the list shows: the title tag, else the file's name without its folder and extension;
    // control characters and mark-up brackets are left out, and it is cut to a line.
    static std::string TitleFor(const std::string& tag, const std::string& path);
    // The level map for these note times, passing the map check; an error when none does.
    static zuv::Result<std::string> LayMap(const std::vector<double>& notes, double seconds, int32_t speed,
                                           const std::string& difficulty, int32_t* tiles = nullptr);
};
