#include "platform/audio/SoundFile.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace zuv {

// An MP3 without a VBR header is opened through this view of its file, which claims the file is
// many times longer than it is: libsndfile reads no further than the length it estimates from the
// file's size and its first frame's bit rate, and so would stop early in a variable bit rate song.
// The last bytes (where an ID3v1 tag sits) stay at the view's end; between the file's end and
// them lies nothing, so that decoding ends where the file does.
struct LongView {
    static constexpr sf_count_t kStretch = 64;
    std::FILE* file = nullptr;
    sf_count_t length = 0, at = 0;

    sf_count_t Claimed() const { return length * kStretch; }
    static sf_count_t Length(void* self) { return static_cast<LongView*>(self)->Claimed(); }
    static sf_count_t Tell(void* self) { return static_cast<LongView*>(self)->at; }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        auto* view = static_cast<LongView*>(self);
        if (whence == SEEK_END) offset += view->Claimed();
        if (whence == SEEK_CUR) offset += view->at;
        if (offset < 0) return -1;
        view->at = offset;
        return offset;
    }
    static sf_count_t Read(void* to, sf_count_t count, void* self) {
        auto* view = static_cast<LongView*>(self);
        const sf_count_t tailAt = view->Claimed() - view->length;
        sf_count_t from = view->at, room = view->length - view->at;
        if (view->at >= tailAt) {
            from = view->at - tailAt;
            room = view->Claimed() - view->at;
        } else if (view->at >= view->length) {
            return 0;
        }
        count = std::min(count, room);
        if (count <= 0 || fseeko(view->file, from, SEEK_SET) != 0) return 0;
        const auto got = static_cast<sf_count_t>(std::fread(to, 1, static_cast<size_t>(count), view->file));
        view->at += got;
        return got;
    }
};

struct SoundFile::Handle {
    SNDFILE* file = nullptr;
    LongView view;
    OggVorbis_File* vorbis = nullptr;  // Ogg Vorbis is read link by link, every link of a chain
    int link = -1;
    ~Handle() {
        if (file) sf_close(file);
        if (view.file) std::fclose(view.file);
        if (vorbis) {
            ov_clear(vorbis);
            delete vorbis;
        }
    }
};

namespace {

// Whether an MP3 file's first frame carries a Xing, Info or VBRI header, which gives its exact
// length; without one, the length libsndfile reports is a guess.
bool HasLengthHeader(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[10] = {};
    long start = 0;
    if (std::fread(head, 1, sizeof head, file) == sizeof head && std::memcmp(head, "ID3", 3) == 0)
        start =
            10 + ((head[6] & 0x7f) << 21 | (head[7] & 0x7f) << 14 | (head[8] & 0x7f) << 7 | (head[9] & 0x7f));
    char frame[4096] = {};
    size_t got = 0;
    if (std::fseek(file, start, SEEK_SET) == 0) got = std::fread(frame, 1, sizeof frame, file);
    std::fclose(file);
    // The header sits right after the first frame's side information, within its first bytes.
    size_t sync = 0;
    while (sync + 1 < got && !(static_cast<unsigned char>(frame[sync]) == 0xff &&
                               (static_cast<unsigned char>(frame[sync + 1]) & 0xe0) == 0xe0))
        ++sync;
    for (size_t i = sync; i + 4 <= got && i < sync + 64; ++i)
        for (const char* tag : {"Xing", "Info", "VBRI"})
            if (std::memcmp(&frame[i], tag, 4) == 0) return true;
    return false;
}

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

// Defined here because unique_ptr can delete a Handle only where the struct is complete.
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
    // libsndfile says SF_COUNT_MAX for a length it does not know (a damaged Ogg file, a stream).
    sound->lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX;
    sound->frames = sound->lengthKnown ? info.frames : 0;
    if (const char* title = sf_get_string(file, SF_STR_TITLE)) sound->title = title;
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type == SF_FORMAT_OGG && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) {
        if (Status opened = sound->OpenVorbis(path); !opened) return opened.error();
        return sound;
    }
    if (type == SF_FORMAT_MPEG && !HasLengthHeader(path)) {
        if (Status opened = sound->OpenLong(path); !opened) return opened.error();
    }
    // Integer formats read as floats in -1..1, and a float file's peaks above 1 are kept for the
    // reader to limit.
    sf_command(sound->handle->file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return sound;
}

Status SoundFile::OpenLong(const std::string& path) {
    Handle& h = *handle;
    sf_close(h.file);
    h.file = nullptr;
    h.view.file = std::fopen(path.c_str(), "rb");
    if (!h.view.file || fseeko(h.view.file, 0, SEEK_END) != 0) return Error{"the file cannot be read"};
    h.view.length = ftello(h.view.file);
    SF_VIRTUAL_IO io{LongView::Length, LongView::Seek, LongView::Read, nullptr, LongView::Tell};
    SF_INFO info{};
    h.file = sf_open_virtual(&io, SFM_READ, &info, &h.view);
    if (!h.file)
        return Error{"not a sound file libsndfile can read (" + std::string(sf_strerror(nullptr)) + ")"};
    lengthKnown = false;  // the estimate stays in `frames`, for progress only
    return Ok{};
}

Status SoundFile::OpenVorbis(const std::string& path) {
    Handle& h = *handle;
    sf_close(h.file);
    h.file = nullptr;
    h.vorbis = new OggVorbis_File();
    if (ov_fopen(path.c_str(), h.vorbis) != 0) {
        delete h.vorbis;
        h.vorbis = nullptr;
        return Error{"the Ogg Vorbis stream cannot be read"};
    }
    const vorbis_info* info = ov_info(h.vorbis, 0);
    if (!info || info->channels < 1 || info->rate < 1)
        return Error{"the file declares no channels or no sample rate"};
    channels = info->channels;
    frequency = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(h.vorbis, -1);
    lengthKnown = total > 0;
    frames = lengthKnown ? total : 0;
    links = static_cast<int>(ov_streams(h.vorbis));
    oggVorbis = links == 1;  // a chain of songs is made one stream for the game
    if (title.empty())
        if (const vorbis_comment* tags = ov_comment(h.vorbis, 0))
            if (const char* tag = vorbis_comment_query(const_cast<vorbis_comment*>(tags), "TITLE", 0))
                title = tag;
    return Ok{};
}

Result<size_t> SoundFile::Read(float* interleaved, size_t count) {
    if (handle->vorbis) return ReadVorbis(interleaved, count);
    sf_count_t got = sf_readf_float(handle->file, interleaved, static_cast<sf_count_t>(count));
    if (got < 0) return Error{"the file cannot be read on"};
    if (got == 0 && sf_error(handle->file) != SF_ERR_NO_ERROR) return Error{sf_strerror(handle->file)};
    return static_cast<size_t>(got);
}

Result<size_t> SoundFile::ReadVorbis(float* interleaved, size_t count) {
    Handle& h = *handle;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long got =
            ov_read_float(h.vorbis, &pcm, static_cast<int>(std::min<size_t>(count, 1 << 16)), &link);
        if (got == OV_HOLE) continue;  // a damaged page: the song goes on after it
        if (got < 0) return Error{"the Ogg Vorbis stream is damaged"};
        if (got == 0) return size_t{0};
        if (link != h.link) {
            const vorbis_info* info = ov_info(h.vorbis, link);
            if (!info || info->channels != channels || info->rate != frequency)
                return Error{"the songs chained in the file differ in channels or sample rate"};
            h.link = link;
        }
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    pcm[c][i];
        return static_cast<size_t>(got);
    }
}

// Asks for stereo at 48000 Hz only, so Write checks again with the channels and rate it is really
// given.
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
