#include "platform/audio/SoundFile.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace zuv {

struct SoundFile::Handle {
    SNDFILE* file = nullptr;
    ~Handle() {
        if (file) sf_close(file);
    }
};

namespace {

int FormatCode(SoundFile::Format format) {
    switch (format) {
        case SoundFile::Format::Wav:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case SoundFile::Format::Flac:
            return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        case SoundFile::Format::Mp3:
            return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        case SoundFile::Format::Ogg:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case SoundFile::Format::Opus:
            return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    }
    return 0;
}

// The first page of an Ogg Vorbis stream: "OggS", then a packet that starts "\x01vorbis".
bool LooksLikeOggVorbis(const std::string& path) {
    char head[64] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    const std::string_view start(head, got);
    return start.starts_with("OggS") && start.find("\x01vorbis") != std::string_view::npos;
}

// libsndfile (1.2) never frees the Vorbis header state of an Ogg Vorbis file whose headers it
// cannot read: such a file is told by libvorbisfile first, and refused before libsndfile sees it.
bool VorbisHeadersRead(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    OggVorbis_File vorbis;
    // NOCLOSE: the file is closed here whichever way the checks end.
    bool read = ov_test_callbacks(file, &vorbis, nullptr, 0, OV_CALLBACKS_NOCLOSE) == 0;
    if (read) {
        read = ov_test_open(&vorbis) == 0;  // cleared by vorbisfile itself when it fails
        if (read) ov_clear(&vorbis);
    }
    std::fclose(file);
    return read;
}

}  // namespace

SoundFile::~SoundFile() = default;

Result<std::unique_ptr<SoundFile>> SoundFile::Open(const std::string& path) {
    if (LooksLikeOggVorbis(path) && !VorbisHeadersRead(path))
        return Error{"not a sound file libsndfile can read (its Ogg Vorbis headers are damaged)"};
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return Error{"not a sound file libsndfile can read (" + std::string(sf_strerror(nullptr)) + ")"};
    std::unique_ptr<SoundFile> sound(new SoundFile());
    sound->handle = std::make_unique<Handle>();
    sound->handle->file = file;
    if (info.channels < 1 || info.samplerate < 1)
        return Error{"the file declares no channels or no sample rate"};
    sound->channels = info.channels;
    sound->frequency = info.samplerate;
    sound->frames = info.frames;
    sound->oggVorbis = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG &&
                       (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    if (const char* title = sf_get_string(file, SF_STR_TITLE)) sound->title = title;
    // Integer formats read as floats in -1..1, and a float file's peaks above 1 are kept for the
    // reader to limit.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return sound;
}

Result<size_t> SoundFile::Read(float* interleaved, size_t count) {
    sf_count_t got = sf_readf_float(handle->file, interleaved, static_cast<sf_count_t>(count));
    if (got < 0) return Error{"the file cannot be read on"};
    if (got == 0 && sf_error(handle->file) != SF_ERR_NO_ERROR) return Error{sf_strerror(handle->file)};
    return static_cast<size_t>(got);
}

bool SoundFile::CanWrite(Format format) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 48000;
    info.format = FormatCode(format);
    return sf_format_check(&info) == SF_TRUE;
}

Status SoundFile::Write(const std::string& path, Format format, const std::vector<float>& interleaved,
                        int channels, int frequency, const std::string& title) {
    if (channels < 1) return Error{"no channels to write"};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = frequency;
    info.format = FormatCode(format);
    if (sf_format_check(&info) != SF_TRUE) return Error{"libsndfile cannot write this format here"};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return Error{path + ": " + sf_strerror(nullptr)};
    if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
    // Samples at or past full scale are clipped, not wrapped (FLAC refuses them outright).
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    // In blocks: libsndfile's Vorbis writer takes a whole call's frames into one buffer, and fails
    // on a song's worth.
    constexpr sf_count_t kBlock = 4096;
    sf_count_t written = 0;
    while (written < frames) {
        sf_count_t n = std::min(kBlock, frames - written);
        sf_count_t done = sf_writef_float(file, interleaved.data() + written * channels, n);
        if (done <= 0) break;
        written += done;
    }
    const int closed = sf_close(file);
    if (written != frames || closed != 0)
        return Error{path + ": the write did not finish (" + std::string(sf_strerror(nullptr)) + ")"};
    return Ok{};
}

}  // namespace zuv
