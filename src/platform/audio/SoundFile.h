// Songs the player brings: any file libsndfile reads (WAV, FLAC, Ogg Vorbis, Opus, MP3, ...), at
// any sample rate and channel count, read in blocks so that a long song is never held whole. Also
// writes such files, for tests and tools that make songs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class SoundFile {
public:
    enum class Format { Wav, Flac, Mp3, Ogg, Opus };

    // The file's header read; errors say in words why the file is not a song.
    static Result<std::unique_ptr<SoundFile>> Open(const std::string& path);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    int Channels() const { return channels; }
    int Frequency() const { return frequency; }
    // As the header says; a damaged file may hold fewer. When the length is not known for sure (an
    // MP3 without a VBR header, a damaged Ogg file), an estimate or 0: only decoding to the end tells.
    int64_t Frames() const { return frames; }
    bool LengthKnown() const { return lengthKnown; }
    double Seconds() const { return frequency > 0 ? static_cast<double>(frames) / frequency : 0.0; }
    int Links() const { return links; }                 // songs chained in an Ogg file, each read in turn
    const std::string& Title() const { return title; }  // the title tag, empty when there is none
    bool IsOggVorbis() const { return oggVorbis; }      // already what the game streams

    // Up to `count` frames, interleaved, in -1..1; 0 at the end of the file. A read that fails
    // inside the file is an error. Every song of a chained Ogg file is read, one after the other.
    Result<size_t> Read(float* interleaved, size_t count);

    // Whether this build of libsndfile can write the format (MP3 and Opus need newer versions).
    static bool CanWrite(Format format);
    // Writes interleaved samples in -1..1 as a whole file, with an optional title tag.
    static Status Write(const std::string& path, Format format, const std::vector<float>& interleaved,
                        int channels, int frequency, const std::string& title = {});

private:
    SoundFile() = default;
    Status OpenLong(const std::string& path);
    Status OpenVorbis(const std::string& path);
    Result<size_t> ReadVorbis(float* interleaved, size_t count);
    struct Handle;
    std::unique_ptr<Handle> handle;
    int channels = 0;
    int frequency = 0;
    int64_t frames = 0;
    bool lengthKnown = true;
    int links = 1;
    std::string title;
    bool oggVorbis = false;
};

}  // namespace zuv
