/*
 * Turns Ogg Vorbis bytes or raw samples into clips, and decodes streamed clips a window at a time.
 * FromOgg walks the container pages first, then opens the decoder over the bytes in memory, checks
 * the headers, and either decodes everything to interleaved floats or moves the bytes into the
 * clip. An AudioStream reads those bytes through its own cursor, so several can play one clip.
 * Frame serves single frames from the window and calls Refill when the index lies outside it.
 */
#include "platform/audio/AudioClip.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace zuv {
namespace {

// Effects are decoded whole; anything longer than this must be streamed.
constexpr int64_t kMaxDecodedSeconds = 120;

// Borrows the bytes, which must outlive it. The cursor must not pass their size, or the unsigned
// subtraction in ReadMemory would wrap.
struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t cursor = 0;
};

// Counts like fread: with size 4, count 3 and 10 bytes left, it copies 10 bytes and returns 2
// whole items. At the end it returns 0.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    size_t wanted = size * count;
    size_t left = reader->bytes->size() - reader->cursor;
    size_t n = std::min(wanted, left);
    if (n > 0) std::memcpy(out, reader->bytes->data() + reader->cursor, n);
    reader->cursor += n;
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    auto size = static_cast<ogg_int64_t>(reader->bytes->size());
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader->cursor)
                                            : size;
    ogg_int64_t target = base + offset;
    // The position just past the last byte is valid; a refused seek leaves the cursor where it
    // was.
    if (target < 0 || target > size) return -1;
    reader->cursor = static_cast<size_t>(target);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->cursor);
}

const ov_callbacks kSeekable = {ReadMemory, SeekMemory, nullptr, TellMemory};

std::string Describe(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not Vorbis data";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EREAD:
            return "read error";
        case OV_EFAULT:
            return "decoder fault";
        case OV_HOLE:
            return "damaged data";
        case OV_EBADLINK:
            return "damaged link";
        default:
            return "invalid Ogg Vorbis data (" + std::to_string(code) + ")";
    }
}

// Walks every Ogg page: each must be whole, with a valid checksum; the file must hold exactly one
// stream, begun by the first page and ended by the last. Cheap next to decoding (a few milliseconds
// for a song), it catches cut-off downloads and files glued together.
Status CheckPages(const std::vector<uint8_t>& bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    size_t fed = 0, consumed = 0;
    bool lastEos = false;
    int pages = 0;
    std::string fault;
    auto feed = [&] {
        size_t chunk = std::min<size_t>(65536, bytes.size() - fed);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
        std::memcpy(buffer, bytes.data() + fed, chunk);
        ogg_sync_wrote(&sync, static_cast<long>(chunk));
        fed += chunk;
    };
    // libogg's page search reads its buffer, which exists only once something has been fed.
    if (!bytes.empty()) feed();
    while (fault.empty() && fed > 0) {
        ogg_page page;
        // A positive result is the size of a whole page with a good checksum, 0 asks for more
        // data, and a negative one means bytes were skipped to find a page, which counts as damage
        // here.
        long n = ogg_sync_pageseek(&sync, &page);
        if (n > 0) {
            // The beginning-of-stream flag must be set on page 0 and on no later page, so a second
            // stream fails whether it is interleaved or appended.
            if ((ogg_page_bos(&page) != 0) != (pages == 0))
                fault = "not a single stream (page " + std::to_string(pages) + ")";
            if (lastEos) fault = "data after the end of the stream";
            consumed += static_cast<size_t>(n);
            lastEos = ogg_page_eos(&page) != 0;
            ++pages;
        } else if (n < 0) {
            fault = "damaged page at byte " + std::to_string(consumed);
        } else if (fed < bytes.size()) {
            feed();
        } else {
            break;
        }
    }
    ogg_sync_clear(&sync);
    if (!fault.empty()) return Error{fault};
    if (pages == 0) return Error{"not an Ogg file"};
    // Only whole pages are counted: if the pages found add up to 9000 of 10000 bytes, the last
    // 1000 belong to an unfinished page.
    if (consumed != bytes.size()) return Error{"truncated (last page incomplete)"};
    if (!lastEos) return Error{"truncated (no end of stream)"};
    return Ok{};
}

}  // namespace

Result<std::shared_ptr<AudioClip>> AudioClip::FromOgg(std::vector<uint8_t> bytes, std::string name,
                                                      bool stream) {
    auto fail = [&](const std::string& why) { return Error{"audio clip " + name + ": " + why}; };
    if (Status pages = CheckPages(bytes); !pages) return fail(pages.error().message);

    MemoryReader reader{&bytes};
    OggVorbis_File file;
    if (int code = ov_open_callbacks(&reader, &file, nullptr, 0, kSeekable); code != 0) {
        return fail(Describe(code));
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    const vorbis_info* info = ov_info(&file, -1);
    ogg_int64_t total = ov_pcm_total(&file, -1);
    Status status = Ok{};
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 8000 || info->rate > 192000) {
        status = fail("unsupported channel count or sample rate");
    } else if (ov_streams(&file) != 1) {
        status = fail("more than one stream in the file");
    } else if (total <= 0) {
        // Also catches the negative error codes of ov_pcm_total.
        status = fail("no audio");
    } else {
        // Files with up to 8 channels are accepted, but only the first two are kept.
        clip->channels = std::min(info->channels, 2);
        clip->frequency = static_cast<int>(info->rate);
        clip->frames = total;
        clip->streamed = stream;
        // Checked before the reserve below, so the header's length cannot ask for unbounded
        // memory: at 48000 Hz the limit is 5760000 frames.
        if (!stream && total > kMaxDecodedSeconds * info->rate) status = fail("too long to decode whole");
    }
    if (status && !stream) {
        clip->samples.reserve(static_cast<size_t>(total) * clip->channels);
        int section = 0;
        while (true) {
            float** pcm = nullptr;
            long n = ov_read_float(&file, &pcm, 1024, &section);
            // A gap in the data is skipped, not treated as a failure; decoding goes on after it.
            if (n == OV_HOLE) continue;
            if (n < 0) {
                status = fail(Describe(static_cast<int>(n)));
                break;
            }
            if (n == 0) break;
            // A damaged file may change its channel count midway: read only channels that exist.
            const vorbis_info* now = ov_info(&file, -1);
            // If a stereo clip turns mono, last is min(2, 1) - 1 = 0, and both output channels
            // read pcm[0].
            const int last = now ? std::min(clip->channels, now->channels) - 1 : 0;
            for (long i = 0; i < n; ++i) {
                for (int c = 0; c < clip->channels; ++c) clip->samples.push_back(pcm[std::min(c, last)][i]);
            }
        }
        // Counts what was really decoded, since skipped gaps can make it less than the total
        // announced.
        clip->frames = static_cast<int64_t>(clip->samples.size()) / clip->channels;
    }
    ov_clear(&file);
    if (!status) return status.error();
    // Moved only after ov_clear, because the decoder reads through a pointer to this vector until
    // then.
    if (stream) clip->ogg = std::move(bytes);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleaved, int channels, int frequency,
                                                  std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    // The clamp also keeps the division below from dividing by zero. An incomplete last frame is
    // not counted: 7 stereo samples make 3 frames.
    clip->channels = std::clamp(channels, 1, 2);
    clip->frequency = frequency;
    clip->frames = static_cast<int64_t>(interleaved.size()) / clip->channels;
    clip->samples = std::move(interleaved);
    return clip;
}

// [SECTION] AudioStream

struct AudioStreamIo {
    static size_t Read(void* out, size_t size, size_t count, void* source) {
        auto* stream = static_cast<AudioStream*>(source);
        // The reader lives for one call; the position is carried over in the stream's own cursor.
        MemoryReader reader{&stream->clip->OggBytes(), stream->cursor};
        size_t n = ReadMemory(out, size, count, &reader);
        stream->cursor = reader.cursor;
        return n;
    }
};

// The stream shares ownership of the clip, so the bytes outlive the decoder. A clip decoded whole
// holds no Ogg bytes and fails to open.
Result<std::unique_ptr<AudioStream>> AudioStream::Open(std::shared_ptr<const AudioClip> clip) {
    std::unique_ptr<AudioStream> stream(new AudioStream());
    stream->clip = std::move(clip);
    stream->file = new OggVorbis_File;
    // Forward-only: opening reads just the headers, and playing from the start opens a new stream.
    const ov_callbacks io = {AudioStreamIo::Read, nullptr, nullptr, nullptr};
    if (int code = ov_open_callbacks(stream.get(), stream->file, nullptr, 0, io); code != 0) {
        // A failed open has already released the decoder's state, so the pointer is cleared to
        // keep the destructor from calling ov_clear on it.
        delete stream->file;
        stream->file = nullptr;
        return Error{"audio stream " + stream->clip->Name() + ": " + Describe(code)};
    }
    stream->left.assign(kWindow, 0.0f);
    stream->right.assign(kWindow, 0.0f);
    // The decoder grows its block memory over the first few packets: decode a whole window here, so
    // the mixer never allocates.
    stream->Refill(kWindow - 1);
    return stream;
}

AudioStream::~AudioStream() {
    if (file) {
        ov_clear(file);
        delete file;
    }
}

bool AudioStream::Frame(int64_t index, float& l, float& r) {
    int64_t offset = index - windowStart;
    if (offset < 0 || offset >= windowCount) {
        if (!Refill(index)) return false;
        offset = index - windowStart;
    }
    l = left[static_cast<size_t>(offset)];
    r = right[static_cast<size_t>(offset)];
    return true;
}

// Moves the window forward until it covers the index, and returns false if it cannot. The frame
// after the window is always the next one the decoder will produce. With frames 0 to 4095 held and
// 4096 asked for, keepFrom is 4095 and keep is 1: that frame moves to slot 0, windowStart becomes
// 4095, and decoding continues at slot 1.
bool AudioStream::Refill(int64_t index) {
    if (index < windowStart) return false;
    // Keep one frame before the asked one for the resampler's interpolation.
    int64_t keepFrom = std::max(windowStart, index - 1);
    int keep = static_cast<int>(std::max<int64_t>(0, windowStart + windowCount - keepFrom));
    if (keep > 0) {
        int from = static_cast<int>(keepFrom - windowStart);
        std::copy(left.begin() + from, left.begin() + from + keep, left.begin());
        std::copy(right.begin() + from, right.begin() + from + keep, right.begin());
        windowStart = keepFrom;
    } else {
        // Nothing is worth keeping, so the window restarts empty at the decoder's position, which
        // may still be short of the index; the loop below decodes the frames between.
        windowStart += windowCount;
    }
    windowCount = keep;
    while (!ended && index >= windowStart + windowCount) {
        if (windowCount == kWindow) {  // only a very fast pitch skips a whole window
            windowStart += windowCount;
            windowCount = 0;
        }
        float** pcm = nullptr;
        int section = 0;
        // Asks for no more than the free room, so the copies below stay inside the window.
        long n = ov_read_float(file, &pcm, kWindow - windowCount, &section);
        // Indexes count decoded frames, so the sound after a gap follows directly on the sound
        // before it.
        if (n == OV_HOLE) continue;
        // The end of the data and a decoding error both end the stream for good; frames already in
        // the window can still be read.
        if (n <= 0) {
            ended = true;
            break;
        }
        const vorbis_info* now = ov_info(file, -1);
        // Selects the second channel only if both the clip and the current data have one;
        // otherwise the right side repeats the left.
        const int stereo = clip->Channels() > 1 && now && now->channels > 1 ? 1 : 0;
        std::copy(pcm[0], pcm[0] + n, left.begin() + windowCount);
        std::copy(pcm[stereo], pcm[stereo] + n, right.begin() + windowCount);
        windowCount += static_cast<int>(n);
    }
    return index >= windowStart && index < windowStart + windowCount;
}

}  // namespace zuv
