/*
 * Keeps the player's imported songs as files on disk plus one JSON index, and mirrors that index
 * into DATA::listMySongs. The index is read afresh from disk by each operation that needs it, so
 * no copy of it lives between calls; changes are made to that fresh copy and the whole index is
 * written back. `indexLock` is held from the read to the write, which keeps two changes within
 * this process from losing each other's work. Save and Replace touch only the disk, and Publish
 * then shows their result in the list. Song and map files are written before the index names them
 * and deleted after it stops naming them.
 */
#include "import/MySongs.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "audio/SongClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "progress/DATA.h"
#include "startup/LevelSource.h"

using namespace zuv;

namespace {

// Index writes from an import running on a worker and a removal on the main thread take turns.
std::mutex indexLock;

// A file no index lists is swept only when it is this old: another process (the command line's
// import) may be writing a song whose index entry is still to come.
constexpr auto kOrphanAge = std::chrono::minutes(10);

std::string IndexPath() {
    return Files::Join(MySongs::Folder(), "index.json");
}

struct Index {
    // Wider than an id: after a song of id INT32_MAX the next id is past the range, and no song
    // can be added any more (ids are never given twice).
    int64_t next = MySongs::kFirstId;
    // In the order they were added, which is also the order Load lists them in.
    std::vector<MySong> songs;
};

// Cleans only the gain and the peak; whether the id and speed make a usable song is decided in
// ReadIndex.
MySong FromJson(const Json& j) {
    MySong s;
    s.id = j.GetInt("id");
    s.title = j.GetString("title");
    s.speed = j.GetInt("speed");
    s.difficulty = j.GetString("difficulty");
    s.seconds = j.Get("seconds").AsFloat();
    s.bpm = j.Get("bpm").AsFloat();
    s.tiles = j.GetInt("tiles");
    s.gain = MySongs::ClampGain(j.Get("gain").AsFloat());
    s.peak = j.Get("peak").AsFloat();
    if (!std::isfinite(s.peak)) s.peak = 0;
    return s;
}

// The keys must match those FromJson reads. Each change rewrites every entry from MySong, so a
// field missing from either function is lost at the next write.
Json ToJson(const MySong& s) {
    Json j = Json::Object();
    j.Set("id", s.id);
    j.Set("title", std::string_view(s.title));
    j.Set("speed", s.speed);
    j.Set("difficulty", std::string_view(s.difficulty));
    j.Set("seconds", s.seconds);
    j.Set("bpm", s.bpm);
    j.Set("tiles", s.tiles);
    j.Set("gain", s.gain);
    j.Set("peak", s.peak);
    return j;
}

// The index on disk; a missing one is empty, an unreadable one an error (it is never overwritten
// then, so a damaged index does not lose the songs it still names).
Result<Index> ReadIndex() {
    Index index;
    // The default Index starts at kFirstId, so the first song ever saved gets id 100001.
    if (!Files::Exists(IndexPath())) return index;
    Result<std::string> text = Files::ReadText(IndexPath());
    if (!text) return text.error();
    Result<Json> doc = Json::Parse(*text);
    if (!doc || !doc->IsObject()) return Error{IndexPath() + ": not a song index"};
    for (const Json& entry : doc->GetArray("songs")) {
        MySong song = FromJson(entry);
        // An entry skipped here counts as unlisted from now on: SweepFolder may take its files,
        // and the next WriteIndex leaves it out.
        if (LevelSource::IsMySong(song.id) && song.speed > 0) index.songs.push_back(song);
    }
    index.next = std::max(MySongs::kFirstId, doc->GetInt("next"));
    // A stored `next` that lags behind the songs is lifted past them: with next 100003 and a song
    // 100007 listed, the next id is 100008. The sum is 64-bit, so a song of id INT32_MAX does not
    // overflow it.
    for (const MySong& song : index.songs) index.next = std::max(index.next, int64_t{song.id} + 1);
    return index;
}

Status WriteIndex(const Index& index) {
    Json doc = Json::Object();
    // Past the range, the largest id stands in: the song listed under it keeps the range used up.
    doc.Set("next", static_cast<int32_t>(std::min<int64_t>(index.next, INT32_MAX)));
    Json songs = Json::Array();
    for (const MySong& song : index.songs) songs.Push(ToJson(song));
    doc.Set("songs", std::move(songs));
    return Files::WriteText(IndexPath(), doc.Dump(1) + "\n");
}

// "song_100001.ogg" -> 100001, "Level_100001.json" -> 100001; 0 for any other name.
int32_t IdOf(const std::string& name, const std::string& prefix, const std::string& suffix) {
    // The length test also keeps the subtraction in `compare` from wrapping below zero.
    // "song_.ogg" is exactly prefix plus suffix, 9 characters, and is refused for having no
    // digits.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Ten digits always fit a long long, so stoll cannot throw; 2147483648 passes here and becomes
    // 0 at the range check below.
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const long long id = std::stoll(digits);
    return id <= INT32_MAX ? static_cast<int32_t>(id) : 0;
}

// Call with indexLock held and `listed` fresh from the index, or a song saved in between could
// look unlisted. A folder that does not exist sets `ec` and gives an empty loop.
void SweepFolder(const std::string& folder, const std::string& prefix, const std::string& suffix,
                 const std::vector<MySong>& listed) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        int32_t id = IdOf(entry.path().filename().string(), prefix, suffix);
        if (!LevelSource::IsMySong(id)) continue;
        if (std::any_of(listed.begin(), listed.end(), [id](const MySong& s) { return s.id == id; })) continue;
        std::error_code timeError;
        auto written = std::filesystem::last_write_time(entry.path(), timeError);
        // When in doubt the file stays: if its time cannot be read, or if it was written after
        // `now` was taken, which makes its age negative. A file 3 minutes old is kept, one 11
        // minutes old goes.
        if (timeError || now - written < kOrphanAge) continue;
        Log::Line("MySongs: removing " + entry.path().string() + ", left by an import that did not finish");
        Files::Remove(entry.path().string());
    }
}

InfoDataLevel Record(const MySong& song) {
    return InfoDataLevel(song.id, song.title, "My song, " + song.difficulty, song.speed, 0, 0, false);
}

}  // namespace

std::string MySongs::Folder() {
    return Files::Join(Files::DataDir(), "mysongs");
}

// Load sweeps by the same "song_" and ".ogg", and MapPath's pattern is repeated there too; change
// them together.
std::string MySongs::SongPath(int32_t id) {
    return Files::Join(Folder(), "song_" + std::to_string(id) + ".ogg");
}

std::string MySongs::MapPath(int32_t id) {
    return Files::Join(Folder(), "LevelData/Level_" + std::to_string(id) + ".json");
}

void MySongs::Load() {
    DATA::listMySongs.clear();
    std::lock_guard<std::mutex> hold(indexLock);
    Result<Index> index = ReadIndex();
    // Returns before the sweep: without a readable index every song would look unlisted and its
    // files would be deleted.
    if (!index) {
        Log::Line("MySongs: " + index.error().message);
        return;
    }
    SweepFolder(Folder(), "song_", ".ogg", index->songs);
    SweepFolder(Files::Join(Folder(), "LevelData"), "Level_", ".json", index->songs);
    for (const MySong& song : index->songs) DATA::listMySongs.push_back(Record(song));
}

// Takes indexLock, which is not recursive, so it must not be called by code that already holds it.
std::vector<MySong> MySongs::Read() {
    std::lock_guard<std::mutex> hold(indexLock);
    Result<Index> index = ReadIndex();
    if (!index) {
        Log::Line("MySongs: " + index.error().message);
        return {};
    }
    return index->songs;
}

// The id passed in is ignored. The lock spans choosing the id and writing the index, so two
// imports in this process cannot be given the same one.
Result<MySong> MySongs::Save(MySong song, const std::vector<uint8_t>& ogg, const std::string& map) {
    std::lock_guard<std::mutex> hold(indexLock);
    Result<Index> index = ReadIndex();
    if (!index) return index.error();
    std::error_code ec;
    std::filesystem::create_directories(Files::Join(Folder(), "LevelData"), ec);
    if (ec) return Error{"cannot make " + Folder() + ": " + ec.message()};
    if (index->next > INT32_MAX)
        return Error{"no level id is left for another song in " + IndexPath() + " (the ids run to " +
                     std::to_string(INT32_MAX) + ")"};
    song.id = static_cast<int32_t>(index->next);
    if (Status written = Files::WriteBytes(SongPath(song.id), ogg); !written) return written.error();
    if (Status written = Files::WriteText(MapPath(song.id), map); !written) {
        Files::Remove(SongPath(song.id));
        return written.error();
    }
    index->songs.push_back(song);
    index->next = int64_t{song.id} + 1;
    // Until this write succeeds nothing names the two files, so on failure they can simply be
    // deleted.
    if (Status written = WriteIndex(*index); !written) {
        Files::Remove(SongPath(song.id));
        Files::Remove(MapPath(song.id));
        return written.error();
    }
    return song;
}

Status MySongs::Replace(const MySong& song, const std::string& map) {
    std::lock_guard<std::mutex> hold(indexLock);
    Result<Index> index = ReadIndex();
    if (!index) return index.error();
    // The song may have been removed while its new map was being laid; then nothing is written.
    auto listed = std::find_if(index->songs.begin(), index->songs.end(),
                               [&song](const MySong& s) { return s.id == song.id; });
    if (listed == index->songs.end()) return Error{"there is no imported song " + std::to_string(song.id)};
    // The map and its listing's speed belong together: should the index not be written, the old
    // map goes back.
    Result<std::string> old = Files::ReadText(MapPath(song.id));
    if (Status written = Files::WriteText(MapPath(song.id), map); !written) return written.error();
    *listed = song;
    if (Status written = WriteIndex(*index); !written) {
        if (old) Files::WriteText(MapPath(song.id), *old);
        return written.error();
    }
    return Ok{};
}

// A known song is overwritten in place and keeps its position. Takes no lock, since indexLock
// guards the index and not this list.
void MySongs::Publish(const MySong& song) {
    auto known = std::find_if(DATA::listMySongs.begin(), DATA::listMySongs.end(),
                              [&song](const InfoDataLevel& l) { return l.id == song.id; });
    if (known == DATA::listMySongs.end())
        DATA::listMySongs.push_back(Record(song));
    else
        *known = Record(song);
}

Status MySongs::Remove(int32_t id) {
    // Comes first so that a catalogue level's progress can never reach ForgetLevel.
    if (!LevelSource::IsMySong(id))
        return Error{"level " + std::to_string(id) + " is not one of the player's songs"};
    if (DATA::instance && !DATA::instance->ForgetLevel(id))
        return Error{"the song's stars could not be removed from the progress store"};
    {
        std::lock_guard<std::mutex> hold(indexLock);
        Result<Index> index = ReadIndex();
        if (!index) return index.error();
        // An id that is not listed erases nothing and is no error, so a removal can be repeated.
        std::erase_if(index->songs, [id](const MySong& s) { return s.id == id; });
        if (Status written = WriteIndex(*index); !written) return written.error();
    }
    // Only after the index is written: a crash before this point leaves unlisted files for Load to
    // sweep, not a listed song without its files.
    Files::Remove(SongPath(id));
    Files::Remove(MapPath(id));
    std::erase_if(DATA::listMySongs, [id](const InfoDataLevel& l) { return l.id == id; });
    return Ok{};
}

// Infinity gives 0, not the limit, and NaN must be caught first because clamp would pass it
// through. A gain of -45 becomes -30.
double MySongs::ClampGain(double gain) {
    return std::isfinite(gain) ? std::clamp(gain, -kMaxGain, kMaxGain) : 0.0;
}

std::shared_ptr<AudioClip> MySongs::OpenSong(int32_t id) {
    // Named as a song archive names its clip, like every level's song.
    SongClip::Opened opened = SongClip::Open(SongPath(id), "song_" + std::to_string(id) + ".ogg");
    if (opened.unreadable)
        Log::Line("MySongs: " + opened.why);
    else if (!opened.clip)
        Log::Line("MySongs: " + SongPath(id) + ": " + opened.why);
    if (!opened.clip) return nullptr;
    // Decibels become an amplitude factor: -4.4 dB gives about 0.60, 0 dB gives 1. A song the
    // index does not list still opens, with its clip's gain left alone.
    for (const MySong& song : Read())
        if (song.id == id) opened.clip->SetGain(static_cast<float>(std::pow(10.0, song.gain / 20.0)));
    return opened.clip;
}
