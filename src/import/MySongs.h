// The player's own songs: kept in the data folder under "mysongs", each an Ogg Vorbis song and a
// level map, listed in one index. Their level ids start at kFirstId, apart from the catalogue's, and
// are never given out twice, so no catalogue level or its progress is touched by them.
//
//   mysongs/index.json                 {"next": 100003, "songs": [{"id": 100001, "title": ...,
//                                       "gain": -4.4, "peak": -0.1}, ...]}
//   mysongs/song_<id>.ogg
//   mysongs/LevelData/Level_<id>.json  read by the spawner through LevelSource
//
// A song is added by writing its two files and then the index, each in one atomic step: a crash
// leaves the song whole or not listed, and files no index lists are swept away later. Saving and
// reading the index may run on a worker thread; Load, Publish and Remove run on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {
class AudioClip;
}

struct MySong {
    int32_t id = 0;
    std::string title;
    int32_t speed = 0;       // the ball's speed, units per second
    std::string difficulty;  // "easy", "normal" or "hard"
    double seconds = 0;      // the song's length
    double bpm = 0;          // the tempo found, 0 when none was
    int32_t tiles = 0;
    double gain = 0;  // dB the song plays louder by, to the catalogue's loudness; 0 in older indexes
    double peak = 0;  // the song's true peak as kept, dBTP (before the gain); 0 when not measured
};

class MySongs {
public:
    // The first id of the player's songs (LevelSource tells them from the catalogue's by it).
    static constexpr int32_t kFirstId = 100001;
    // The most a song's gain lifts or lowers it: a near-silent file is not raised into its noise.
    static constexpr double kMaxGain = 30;

    // A gain read or measured, held to ±kMaxGain; 0 dB when it is no number.
    static double ClampGain(double gain);

    static std::string Folder();
    static std::string SongPath(int32_t id);
    static std::string MapPath(int32_t id);

    // Reads the index, sweeps away what it does not list and lists the songs for the menu and the
    // run (DATA::listMySongs). Once at start-up, after the
    // data folder is set.
    static void Load();
    // The songs the index lists; an unreadable index lists none (and says so in the log).
    static std::vector<MySong> Read();
    // Writes the song's files and lists it under a new id; the song as listed.
    static zuv::Result<MySong> Save(MySong song, const std::vector<uint8_t>& ogg, const std::string& map);
    // Lays a saved song's level anew: its map and its listing (speed, difficulty, tiles) are
    // replaced, its song is kept. A failure leaves the old level as it was.
    static zuv::Status Replace(const MySong& song, const std::string& map);
    // Shows a saved song in DATA::listMySongs (the menu's and the run's view), or its new listing.
    static void Publish(const MySong& song);
    // Deletes a song: its stored best stars first, then its place in the index, then its files.
    static zuv::Status Remove(int32_t id);
    // The song's clip, streamed from its file, with its gain; null when it cannot be opened (logged).
    static std::shared_ptr<zuv::AudioClip> OpenSong(int32_t id);
};
