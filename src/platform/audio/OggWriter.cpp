/*
 * Encodes float samples to Ogg Vorbis in memory. Start sets the encoder up and emits the header
 * pages, Write hands samples over in chunks, and Drain carries finished blocks through packets and
 * pages into `out`. Finish marks the end, pushes out what is still held and gives the bytes away;
 * Write then ignores its input.
 */
#include "platform/audio/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace zuv {

// Stays at one heap address, since dsp keeps a pointer to info and block one to dsp. The flags
// tell the destructor how far Start came: after a failed encoder setup just info is cleared.
struct OggWriter::Vorbis {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool infoReady = false, analysisReady = false;
    ~Vorbis() {
        if (analysisReady) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            vorbis_comment_clear(&comment);
        }
        // Last, because clearing dsp still reads info.
        if (infoReady) vorbis_info_clear(&info);
    }
};

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

OggWriter::~OggWriter() = default;

Result<std::unique_ptr<OggWriter>> OggWriter::Start(int channels, int frequency, float quality,
                                                    const std::string& title) {
    if (channels < 1 || channels > 2 || frequency < 8000) return Error{"ogg writer: unsupported format"};
    std::unique_ptr<OggWriter> w(new OggWriter());
    w->channels = channels;
    w->vorbis = std::make_unique<Vorbis>();
    Vorbis& v = *w->vorbis;
    vorbis_info_init(&v.info);
    v.infoReady = true;
    if (vorbis_encode_init_vbr(&v.info, channels, frequency, quality) != 0)
        return Error{"ogg writer: Vorbis cannot encode " + std::to_string(frequency) + " Hz"};
    vorbis_comment_init(&v.comment);
    vorbis_comment_add_tag(&v.comment, "ENCODER", "zuvstepper");
    if (!title.empty()) vorbis_comment_add_tag(&v.comment, "TITLE", title.c_str());
    vorbis_analysis_init(&v.dsp, &v.info);
    vorbis_block_init(&v.dsp, &v.block);
    ogg_stream_init(&v.stream, 0x5a5556);
    v.analysisReady = true;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&v.dsp, &v.comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&v.stream, &header);
    ogg_stream_packetin(&v.stream, &headerComment);
    ogg_stream_packetin(&v.stream, &headerCode);
    // Flush, not pageout: Vorbis audio must begin on a fresh page, so the headers may not wait for
    // a full one.
    ogg_page page;
    while (ogg_stream_flush(&v.stream, &page) != 0) Append(w->out, page);
    return w;
}

void OggWriter::Write(const float* interleaved, size_t frames) {
    if (finished) return;
    Vorbis& v = *vorbis;
    for (size_t done = 0; done < frames;) {
        // 10000 frames go in as 4096, 4096 and 1808.
        const size_t chunk = std::min<size_t>(4096, frames - done);
        float** buffer = vorbis_analysis_buffer(&v.dsp, static_cast<int>(chunk));
        for (size_t i = 0; i < chunk; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] =
                    interleaved[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        vorbis_analysis_wrote(&v.dsp, static_cast<int>(chunk));
        done += chunk;
        Drain();
    }
}

// Pageout yields a page once enough has gathered, so the newest packets may stay in the stream and
// BytesSoFar lags behind them.
void OggWriter::Drain() {
    Vorbis& v = *vorbis;
    ogg_page page;
    while (vorbis_analysis_blockout(&v.dsp, &v.block) == 1) {
        vorbis_analysis(&v.block, nullptr);
        vorbis_bitrate_addblock(&v.block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&v.dsp, &packet) == 1) {
            ogg_stream_packetin(&v.stream, &packet);
            while (ogg_stream_pageout(&v.stream, &page) != 0) Append(out, page);
        }
    }
}

std::vector<uint8_t> OggWriter::Finish() {
    if (!finished) {
        finished = true;
        // Zero samples tell libvorbis the input has ended, so Drain gets the last blocks too; the
        // flush then forces out the partly filled page.
        vorbis_analysis_wrote(&vorbis->dsp, 0);  // end of input
        Drain();
        ogg_page page;
        while (ogg_stream_flush(&vorbis->stream, &page) != 0) Append(out, page);
    }
    // Moved out: a second call returns an empty vector.
    return std::move(out);
}

}  // namespace zuv
