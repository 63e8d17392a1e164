#include "import/SongImport.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "authoring/LevelGen.h"
#include "authoring/MapCheck.h"
#include "import/BeatGrid.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/BeatTracker.h"
#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/OggWriter.h"
#include "platform/audio/SoundFile.h"
#include "platform/io/Files.h"

using namespace zuv;

namespace {

constexpr size_t kBlock = 4096;     // frames decoded at a time
constexpr size_t kTitleMax = 60;    // bytes of a title shown in the list
constexpr double kShortfall = 0.5;  // seconds a file may hold less than its header says
constexpr double kOnBeat = 0.06;    // an onset this close to a tracked beat is on the beat
constexpr long kPhraseBeats = 16;   // four bars of four
constexpr long kBreatherBeats = 4;  // the beats at a phrase's end that keep no half beats

std::string Minutes(double seconds) {
    // A damaged header may claim any length (or none that is a number): held to a range that
    // converts and prints.
    const auto whole = static_cast<long long>(std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e15) : 0.0);
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

// The level of the twelve whose demands a difficulty takes.
int LevelFor(const std::string& difficulty) {
    // Any other word counts as normal, level 6. Prepare refuses unknown words before they get
    // here, but SpeedFor and LayMap do not check for themselves.
    return difficulty == "easy" ? 1 : difficulty == "hard" ? 12 : 6;
}

// The gain and true peak of the song as the game will play it: a re-encoded song is measured again
// from its Ogg bytes, since the encoder itself moves the loudness by up to a decibel or so.
void MeasureKept(const std::vector<uint8_t>& ogg, double& gain, double& truePeak) {
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(ogg, "song", true);
    if (!clip) return;
    Result<std::unique_ptr<AudioStream>> stream = AudioStream::Open(*clip);
    if (!stream) return;
    LoudnessMeter meter(2, (*clip)->Frequency());
    std::vector<float> block(2 * kBlock);
    int64_t frame = 0;
    for (bool more = true; more;) {
        size_t n = 0;
        while (n < kBlock && (more = (*stream)->Frame(frame, block[2 * n], block[2 * n + 1]))) {
            ++frame;
            ++n;
        }
        meter.Add(block.data(), n);
    }
    gain = MySongs::ClampGain(meter.GainToTarget());
    truePeak = meter.TruePeak();
}

// What one decoding pass finds and makes.
struct Pass {
    std::vector<double> onsets, beats;
    std::vector<float> attack, lowRise;
    double step = 0;
    std::vector<uint8_t> ogg;
    int64_t frames = 0;
    float peak = 0;
    double gain = 0, truePeak = 0;  // dB to the catalogue's loudness; dBTP of what is kept
};

// An Ogg Vorbis song the game's own player opens is kept as it is: no second encoding to lose
// quality to, and none to wait for.
std::vector<uint8_t> AsTheGamePlaysIt(const SoundFile& file, const std::string& path) {
    if (!file.IsOggVorbis() || file.Channels() > 2) return {};
    Result<std::vector<uint8_t>> bytes = Files::ReadBytes(path);
    if (!bytes) return {};
    std::vector<uint8_t> copy = *bytes;
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(std::move(copy), "song", true);
    if (!clip || (*clip)->Channels() != file.Channels() || (*clip)->Frequency() != file.Frequency())
        return {};
    return std::move(*bytes);
}

// Decoded frames as the game keeps them (mono stays mono, more than two channels fold into two:
// even ones to the left, odd ones to the right, clipped to full scale) and as the analysis reads
// them (mono); the peak of what is kept.
float Fold(const float* in, size_t frames, int channels, float* out, float* mono) {
    float peak = 0;
    if (channels == 2) {  // nearly every song: nothing to add up
        for (size_t i = 0; i < frames; ++i) {
            const float left = std::clamp(in[2 * i], -1.0f, 1.0f),
                        right = std::clamp(in[2 * i + 1], -1.0f, 1.0f);
            peak = std::max(peak, std::max(std::fabs(left), std::fabs(right)));
            out[2 * i] = left;
            out[2 * i + 1] = right;
            mono[i] = 0.5f * (left + right);
        }
        return peak;
    }
    const int lefts = (channels + 1) / 2, rights = channels / 2;
    for (size_t i = 0; i < frames; ++i) {
        const float* frame = &in[i * static_cast<size_t>(channels)];
        float left = 0, right = 0;
        for (int c = 0; c < channels; ++c) (c % 2 == 0 ? left : right) += frame[c];
        left = std::clamp(left / static_cast<float>(lefts), -1.0f, 1.0f);
        right = rights > 0 ? std::clamp(right / static_cast<float>(rights), -1.0f, 1.0f) : left;
        peak = std::max({peak, std::fabs(left), std::fabs(right)});
        mono[i] = 0.5f * (left + right);
        if (channels == 1) {
            out[i] = left;
        } else {
            out[2 * i] = left;
            out[2 * i + 1] = right;
        }
    }
    return peak;
}

// The encoder on a thread of its own, fed blocks through a short queue: decoding and analysis go
// on while it encodes, so an import lasts about as long as the slower of the two, not their sum.
class BackgroundEncoder {
public:
    BackgroundEncoder(std::unique_ptr<OggWriter> writer, int channels)
        : writer(std::move(writer)), channels(static_cast<size_t>(channels)), thread([this] { Run(); }) {}
    // Covers the early error returns of the decoding loop, where Finish is never called:
    // destroying a thread that is still joinable would end the program. Blocks already queued are
    // still encoded before the join returns.
    ~BackgroundEncoder() {
        Close();
        if (thread.joinable()) thread.join();
    }
    BackgroundEncoder(const BackgroundEncoder&) = delete;
    BackgroundEncoder& operator=(const BackgroundEncoder&) = delete;

    // Blocks the caller while the queue is full, which bounds the memory used when decoding
    // outruns encoding. The samples are copied, so the caller may refill its buffer at once.
    void Write(const float* interleaved, size_t frames) {
        std::unique_lock<std::mutex> lock(mutex);
        notFull.wait(lock, [this] { return queue.size() < kDepth; });
        std::vector<float> block;
        // Buffers the encoder is done with are used again, which spares an allocation for most
        // blocks once the queue is going.
        if (!spare.empty()) {
            block = std::move(spare.back());
            spare.pop_back();
        }
        block.assign(interleaved, interleaved + frames * channels);
        queue.push_back(std::move(block));
        notEmpty.notify_one();
    }
    // To be called once, after the last Write. The join makes it sound to read the result without
    // the lock, as the thread that wrote it has ended.
    std::vector<uint8_t> Finish() {
        Close();
        thread.join();
        return std::move(result);
    }

private:
    // At 44.1 kHz, 16 blocks of 4096 frames are 65,536 frames, or 1.49 s.
    static constexpr size_t kDepth = 16;  // blocks waiting at most: about 1.5 s of a song
    void Close() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        notEmpty.notify_one();
    }
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            notEmpty.wait(lock, [this] { return !queue.empty() || closed; });
            // Reached with an empty queue only after Close, so closing never drops a block that
            // was waiting.
            if (queue.empty()) break;
            std::vector<float> block = std::move(queue.front());
            queue.pop_front();
            notFull.notify_one();
            // The lock is let go while encoding, the slow part. Held, it would make Write wait for
            // each block and the two threads would take turns.
            lock.unlock();
            writer->Write(block.data(), block.size() / channels);
            lock.lock();
            spare.push_back(std::move(block));
        }
        lock.unlock();
        result = writer->Finish();
    }

    std::unique_ptr<OggWriter> writer;
    size_t channels;
    std::mutex mutex;
    std::condition_variable notEmpty, notFull;
    std::deque<std::vector<float>> queue;
    std::vector<std::vector<float>> spare;
    bool closed = false;
    std::vector<uint8_t> result;
    std::thread thread;  // last: it starts once everything above is ready
};

Result<Pass> DecodeAnalyseEncode(SoundFile& file, const std::string& path, const std::string& title,
                                 const std::function<void(double)>& progress,
                                 const std::atomic<bool>* cancel) {
    const int channels = file.Channels();
    const int outChannels = channels == 1 ? 1 : 2;
    Pass pass;
    pass.ogg = AsTheGamePlaysIt(file, path);
    std::unique_ptr<BackgroundEncoder> writer;
    if (pass.ogg.empty()) {
        Result<std::unique_ptr<OggWriter>> started =
            OggWriter::Start(outChannels, file.Frequency(), SongImport::kQuality, title);
        if (!started) return Error{"the song cannot be re-encoded: " + started.error().message};
        writer = std::make_unique<BackgroundEncoder>(std::move(*started), outChannels);
    }
    if (std::string why = BeatTracker::Unavailable(); !why.empty())
        return Error{"songs cannot be analysed on this system (" + why + ")"};
    BeatTracker detector(file.Frequency(), levelgen::kMinGap);
    if (!detector.ok())
        return Error{"the song's sample rate (" + std::to_string(file.Frequency()) +
                     " Hz) cannot be analysed"};

    // What is kept is measured, as it will be played (folded, clipped).
    LoudnessMeter meter(outChannels, file.Frequency());
    if (!meter.ok())
        return Error{"the song's loudness cannot be measured at " + std::to_string(file.Frequency()) + " Hz"};

    std::vector<float> in(kBlock * static_cast<size_t>(channels));
    std::vector<float> out(kBlock * static_cast<size_t>(outChannels));
    std::vector<float> mono(kBlock);
    // A length the file does not know for sure still shows progress: the estimate, else four minutes.
    const int64_t declared =
        file.Frames() > 0 ? file.Frames() : static_cast<int64_t>(4 * 60) * std::max(1, file.Frequency());
    const auto maxFrames = static_cast<int64_t>(SongImport::kMaxSeconds * file.Frequency());
    int reported = -1;
    for (;;) {
        if (cancel && cancel->load()) return Error{"the import was cancelled"};
        Result<size_t> got = file.Read(in.data(), kBlock);
        if (!got) return Error{"the song is damaged or cut short (" + got.error().message + ")"};
        if (*got == 0) break;
        pass.peak = std::max(pass.peak, Fold(in.data(), *got, channels, out.data(), mono.data()));
        detector.Feed(mono.data(), *got);
        meter.Add(out.data(), *got);
        if (writer) writer->Write(out.data(), *got);
        pass.frames += static_cast<int64_t>(*got);
        if (pass.frames > maxFrames) break;  // a header that understated the length
        int percent = static_cast<int>(std::min<int64_t>(90, 90 * pass.frames / declared));
        if (progress && percent != reported) {
            reported = percent;
            progress(percent / 100.0);
        }
    }
    detector.Finish();
    pass.onsets = detector.Onsets();
    pass.beats = detector.Beats();
    pass.attack = detector.Attack();
    pass.lowRise = detector.LowRise();
    pass.step = detector.StepSeconds();
    pass.gain = MySongs::ClampGain(meter.GainToTarget());
    pass.truePeak = meter.TruePeak();
    if (writer) {
        pass.ogg = writer->Finish();
        MeasureKept(pass.ogg, pass.gain, pass.truePeak);
    }
    return pass;
}

// How hard each onset struck: the onset function where it shows.
std::vector<float> Strengths(const Pass& pass) {
    std::vector<float> strengths;
    for (double t : pass.onsets) {
        const auto at = static_cast<size_t>(std::max(0L, std::lround(t / pass.step)));
        float peak = 0;
        for (size_t k = at; k < at + 6 && k < pass.attack.size(); ++k) peak = std::max(peak, pass.attack[k]);
        strengths.push_back(peak);
    }
    return strengths;
}

// The note times of a level at this difficulty: on the beat grid (easy every other beat when the
// beats come fast, hard with the strong half beats too); the strongest onsets when the song has
// no pulse to follow.
std::vector<double> NotesFor(const Pass& pass, const std::string& difficulty, double& bpm) {
    const double firstSound = pass.onsets.empty() ? 0 : pass.onsets.front();
    BeatGrid grid = BeatGrid::Fit(pass.beats, pass.lowRise, pass.attack, pass.step, firstSound);
    bpm = grid.bpm;
    const double density = levelgen::Targets({LevelFor(difficulty), 12, 1000}).density;
    if (grid.bpm <= 0 || grid.beats.size() < 8)
        return SongImport::PickNotes(pass.onsets, Strengths(pass), {}, density);
    if (difficulty == "easy")  // every other beat when every beat would be more than the easy level's
        return grid.bpm / 60 > density ? grid.EveryOther(pass.lowRise, pass.step) : grid.beats;
    if (difficulty == "normal") return grid.beats;
    // The last bar of every four keeps to the beats: a breather, and room for moving tiles, which
    // need longer jumps around them.
    std::vector<double> notes = grid.beats;
    for (double t : grid.HalfBeats(pass.onsets, pass.attack, pass.step)) {
        const auto beat = std::upper_bound(grid.beats.begin(), grid.beats.end(), t) - grid.beats.begin() - 1;
        if (beat % kPhraseBeats < kPhraseBeats - kBreatherBeats) notes.push_back(t);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

}  // namespace

bool SongImport::IsDifficulty(const std::string& difficulty) {
    return difficulty == "easy" || difficulty == "normal" || difficulty == "hard";
}

std::string SongImport::TitleFor(const std::string& tag, const std::string& path) {
    std::string raw = tag;
    if (raw.find_first_not_of(" \t\r\n") == std::string::npos)
        raw = std::filesystem::path(path).stem().string();
    std::string title;
    for (char c : raw) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) c = ' ';
        if (c == '<' || c == '>') continue;  // labels read colour mark-up in angle brackets
        if (c == ' ' && (title.empty() || title.back() == ' ')) continue;
        title += c;
    }
    if (title.size() > kTitleMax) {
        size_t cut = kTitleMax;
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
            --cut;  // whole UTF-8 characters
        title.resize(cut);
    }
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title.empty() ? "My song" : title;
}

std::vector<double> SongImport::PickNotes(const std::vector<double>& onsets,
                                          const std::vector<float>& strengths,
                                          const std::vector<double>& beats, double perSecond) {
    if (onsets.size() < 3 || strengths.size() != onsets.size() || onsets.back() <= 0) return onsets;
    const auto keep = static_cast<size_t>(std::max(2.0, std::floor(perSecond * onsets.back())));
    if (onsets.size() <= keep) return onsets;
    // Onsets on the beat come first, then the others by strength; the first one always stays.
    auto onBeat = [&beats](double t) {
        auto next = std::lower_bound(beats.begin(), beats.end(), t - kOnBeat);
        return next != beats.end() && *next <= t + kOnBeat;
    };
    std::vector<size_t> order(onsets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<bool> beat(onsets.size());
    for (size_t i = 0; i < onsets.size(); ++i) beat[i] = i == 0 || onBeat(onsets[i]);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (beat[a] != beat[b]) return static_cast<bool>(beat[a]);
        return strengths[a] > strengths[b];
    });
    order.resize(keep);
    std::sort(order.begin(), order.end());
    std::vector<double> kept;
    kept.reserve(order.size());
    for (size_t i : order) kept.push_back(onsets[i]);
    return kept;
}

int32_t SongImport::SpeedFor(const std::vector<double>& notes, const std::string& difficulty) {
    std::vector<double> gaps;
    for (size_t i = 1; i < notes.size(); ++i)
        if (notes[i] - notes[i - 1] >= levelgen::kMinGap - 1e-9) gaps.push_back(notes[i] - notes[i - 1]);
    double gap = 0.5;
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                         gaps.end());
        gap = gaps[gaps.size() / 2];
    }
    // The level keeps at most its target of tiles a second, so its usual step is at least that long.
    const double density = levelgen::Targets({LevelFor(difficulty), 12, 1000}).density;
    gap = std::max({gap, 1.0 / density, levelgen::kMinGap});
    // About 450 units between neighbouring tiles at the level's usual step.
    double speed = 450.0 / gap;
    speed *= difficulty == "easy" ? 0.9 : difficulty == "hard" ? 1.15 : 1.0;
    speed = std::clamp(speed, 600.0, 1400.0);
    return static_cast<int32_t>(std::lround(speed / 10.0) * 10);
}

Result<std::string> SongImport::LayMap(const std::vector<double>& onsets, double seconds, int32_t speed,
                                       const std::string& difficulty, int32_t* tiles) {
    // The win flight after the last tile must end inside the song; the ball waits on the first tile
    // at the start, and a note too close after it would give no hop.
    std::vector<double> notes;
    for (double t : onsets)
        if (t <= seconds - MapCheck::kWinFlight - 0.2 && (t == 0 || t >= levelgen::kMinGap))
            notes.push_back(t);
    if (notes.size() < 8) return Error{"too few beats were found in the song to lay a level"};
    MapCheck check;
    check.speed = static_cast<float>(speed);
    check.songSeconds = static_cast<float>(seconds);
    // A map the check refuses is laid again at an easier level; level 1 is the last try.
    for (int level = LevelFor(difficulty); level >= 1; level = level > 1 ? std::max(1, level - 3) : 0) {
        std::vector<levelgen::Tile> laid =
            levelgen::Generate(notes, {level, 12, static_cast<float>(speed), false});
        std::string text = levelgen::ToJson(laid);
        if (!check.CheckText(text).Unplayable()) {
            if (tiles) *tiles = static_cast<int32_t>(laid.size());
            return text;
        }
    }
    return Error{"no playable level could be laid to the song"};
}

Result<PreparedSong> SongImport::Prepare(const std::string& path, const std::string& difficulty,
                                         const std::function<void(double)>& progress,
                                         const std::atomic<bool>* cancel) {
    if (!IsDifficulty(difficulty))
        return Error{"the difficulty is easy, normal or hard, not \"" + difficulty + "\""};
    if (!Files::Exists(path)) return Error{"there is no file " + path};
    // A FIFO or a link to a device would block the decoder or never end: only regular files.
    if (Result<uint64_t> regular = Files::RegularSize(path); !regular) return regular.error();
    Result<std::unique_ptr<SoundFile>> file = SoundFile::Open(path);
    if (!file) return Error{"the file cannot be read as a song: " + file.error().message};
    SoundFile& sound = **file;
    // A length the file knows is judged before anything is decoded; any other once it is.
    const bool known = sound.LengthKnown();
    if (known && sound.Seconds() < kMinSeconds)
        return Error{"the song is too short (" + Minutes(sound.Seconds()) +
                     "): a song needs at least 20 seconds"};
    if (known && sound.Seconds() > kMaxSeconds)
        return Error{"the song is too long (" + Minutes(sound.Seconds()) +
                     "): a song may last at most 15 minutes"};

    const std::string title = TitleFor(sound.Title(), path);
    Result<Pass> pass = DecodeAnalyseEncode(sound, path, title, progress, cancel);
    if (!pass) return pass.error();
    const double seconds = static_cast<double>(pass->frames) / sound.Frequency();
    if (pass->frames > static_cast<int64_t>(kMaxSeconds * sound.Frequency()))
        return Error{"the song is too long: a song may last at most 15 minutes"};
    if (known && sound.Seconds() - seconds > kShortfall)
        return Error{"the song is damaged or cut short: it ends at " + Minutes(seconds) + " of " +
                     Minutes(sound.Seconds())};
    if (seconds < kMinSeconds)
        return Error{"the song is too short (" + Minutes(seconds) + "): a song needs at least 20 seconds"};
    if (pass->peak < kSilence) return Error{"the song is silent"};

    PreparedSong prepared;
    prepared.song.title = title;
    prepared.song.difficulty = difficulty;
    prepared.song.seconds = seconds;
    prepared.song.gain = pass->gain;
    prepared.song.peak = pass->truePeak;
    std::vector<double> notes = NotesFor(*pass, difficulty, prepared.song.bpm);
    prepared.song.speed = SpeedFor(notes, difficulty);
    Result<std::string> map = LayMap(notes, seconds, prepared.song.speed, difficulty, &prepared.song.tiles);
    if (!map) return map.error();
    prepared.map = std::move(*map);
    prepared.ogg = std::move(pass->ogg);
    if (progress) progress(1.0);
    return prepared;
}

Result<MySong> SongImport::Import(const std::string& path, const std::string& difficulty,
                                  const std::function<void(double)>& progress) {
    Result<PreparedSong> prepared = Prepare(path, difficulty, progress);
    if (!prepared) return prepared.error();
    // The prepared song still has id 0; the one returned carries the new id from the save.
    return MySongs::Save(prepared->song, prepared->ogg, prepared->map);
}

Result<PreparedSong> SongImport::PrepareAgain(const MySong& song, const std::string& difficulty,
                                              const std::function<void(double)>& progress,
                                              const std::atomic<bool>* cancel) {
    Result<PreparedSong> prepared = Prepare(MySongs::SongPath(song.id), difficulty, progress, cancel);
    if (!prepared) return prepared.error();
    prepared->song.id = song.id;
    prepared->song.title = song.title;
    prepared->ogg.clear();  // the song stays as it is kept
    return prepared;
}

Result<MySong> SongImport::LayAgain(const MySong& song, const std::string& difficulty,
                                    const std::function<void(double)>& progress) {
    Result<PreparedSong> prepared = PrepareAgain(song, difficulty, progress);
    if (!prepared) return prepared.error();
    if (Status replaced = MySongs::Replace(prepared->song, prepared->map); !replaced) return replaced.error();
    return prepared->song;
}
