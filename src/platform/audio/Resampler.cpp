/*
 * Runs libsamplerate in callback mode: Read asks the converter for output frames, and whenever it
 * lacks input it calls Feed, which pulls the next chunk from the owner of the sound.
 */
#include "platform/audio/Resampler.h"

#include <samplerate.h>

#include <string>

#include "platform/core/Log.h"

namespace zuv {

std::unique_ptr<Resampler> Resampler::Create(Pull pull, void* user) {
    std::unique_ptr<Resampler> made(new Resampler());
    made->pull = pull;
    made->user = user;
    // The converter keeps this raw pointer for Feed; it stays valid because the object lives on
    // the heap until its destructor deletes the state.
    int error = 0;
    // Medium quality: the best's response to 18 kHz at a third of its cost; the fastest loses 4 dB there.
    made->state = src_callback_new(&Resampler::Feed, SRC_SINC_MEDIUM_QUALITY, 2, &error, made.get());
    if (!made->state) {
        Log::Line(std::string("audio: no resampler (") + src_strerror(error) + ")");
        return nullptr;
    }
    return made;
}

Resampler::~Resampler() {
    if (state) src_delete(state);
}

void Resampler::Reset() {
    src_reset(state);
    ended = false;
}

long Resampler::Feed(void* self, float** data) {
    auto* r = static_cast<Resampler*>(self);
    *data = r->chunk;
    // After an empty pull the callback is left alone until Reset.
    if (r->ended) return 0;
    const int got = r->pull(r->user, r->chunk, kChunk);
    if (got <= 0) r->ended = true;
    return got > 0 ? got : 0;
}

int Resampler::Read(float* stereo, int frames, double ratio) {
    const long made = src_callback_read(state, ratio, frames, stereo);
    return made > 0 ? static_cast<int>(made) : 0;
}

}  // namespace zuv
