/*
 * Plays the menu's fading preview and the run's song through one audio source, and sizes the
 * spectrum bars from what that source plays. Both uses share SongPlay: the menu calls start an
 * endless volume sequence on it, LoadMusicPlay replaces it while fading the old sound out, and
 * PlayMusic then starts it as a one-shot at full volume. Fades left over from the menu act on the
 * same source, so they have to end before the run's song begins.
 */
#include "audio/MUSIC.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"
#include "platform/ui/RectTransform.h"

MUSIC* MUSIC::instance = nullptr;
bool MUSIC::isOnMusic = true;

void MUSIC::Awake() {
    // The first player to wake stays the shared one; a later one leaves it in place.
    if (!instance) instance = this;
    spectrum.assign(static_cast<size_t>(std::max(visualizerSimples, 0)), 0.0f);
}

void MUSIC::OnDestroy() {
    // The loop's callback uses this object, so the loop must not outlive it.
    seqMusicMain.Kill();
    if (instance == this) instance = nullptr;
}

// [SECTION] Menu-music loop

void MUSIC::PlayMainMusic_L1(std::shared_ptr<zuv::AudioClip> songPlay) {
    SongPlay = std::move(songPlay);
    auSource->SetClip(SongPlay);
    StartMainLoop();
}

void MUSIC::PlayMainMusicLoop() {
    auSource->Stop();
    auSource->SetClip(nullptr);
    auSource->SetClip(SongPlay);
    StartMainLoop();
}

// 3 s up from silence, 10 s at full volume, 3 s down, then the clip again from its start; endless.
void MUSIC::StartMainLoop() {
    // The switch silences the preview alone; PlayMusic does not ask it.
    if (!isOnMusic) return;
    auSource->SetVolume(0);
    auSource->Play();
    zuv::AudioSource& source = *auSource;
    seqMusicMain = zuv::Tween::NewSequence();
    seqMusicMain.Append(zuv::Tween::Fade(source, 1, 3));
    seqMusicMain.Append(zuv::Tween::Fade(source, 0, 3).SetDelay(10).OnComplete([this] {
        // Stopping first makes the clip begin again from its start, at the moment when the volume
        // is 0.
        auSource->Stop();
        auSource->Play();
    }));
    seqMusicMain.SetLoops(-1, zuv::LoopType::Restart);
}

// [SECTION] Load transition and the run's song

void MUSIC::LoadMusicPlay(std::shared_ptr<zuv::AudioClip> songPlay) {
    // Killed without completing, so the fade below starts from the volume reached so far.
    seqMusicMain.Kill(false);
    SongPlay = std::move(songPlay);
    if (zuv::Trace::On() && auSource->IsPlaying() && !auSource->IsPaused()) {
        std::string heard = auSource->SoundingClipName();
        if (heard.empty() && auSource->GetClip()) heard = auSource->GetClip()->Name();
        zuv::Trace::Emit("music", {{"action", "fade"}, {"clip", heard}});
    }
    zuv::Tween::Fade(*auSource, 0, 1).OnComplete([this] { auSource->Stop(); });
}

// A load transition still fading ends here, stopping the source before the song starts.
void MUSIC::CompleteSourceTweens() {
    zuv::Tween::Kill(auSource.get(), true);  // the key of a fade is the source itself
}

void MUSIC::PlayMusic() {
    auSource->SetClip(nullptr);
    // Completing a fade leaves the volume at 0 and stops the source, so it has to come before the
    // volume is set and the song is started.
    CompleteSourceTweens();
    seqMusicMain.Kill(false);
    auSource->SetVolume(1);
    auSource->PlayOneShot(SongPlay);
}

void MUSIC::MusicPause() {
    auSource->Pause();
}

void MUSIC::ContinuesMusic() {
    auSource->UnPause();
}

void MUSIC::RestartMusic() {
    auSource->Stop();
    auSource->SetPitch(1);
}

void MUSIC::setPitchPlay(float pit) {
    auSource->SetPitch(pit);
    auSource->PlayOneShot(SongPlay);
}

void MUSIC::SettingMusic() {
    auSource->Stop();
    CompleteSourceTweens();
    seqMusicMain.Kill(false);
    isOnMusic = !isOnMusic;
    if (isOnMusic) PlayMainMusicLoop();
}

// [SECTION] Spectrum bars

void MUSIC::FixedUpdate() {
    if (!isWaveMusic || !auSource || visualizerSimples <= 0) return;
    if (spectrum.size() != static_cast<size_t>(visualizerSimples))
        spectrum.assign(static_cast<size_t>(visualizerSimples), 0.0f);
    auSource->GetSpectrumData(spectrum.data(), visualizerSimples, 0);
    // The default response of 10 gives 5, clamped to 1, and the bars jump straight to their
    // target. A response of 0.5 would move them a quarter of the way each tick.
    const float blend = std::clamp(updateSentivity * 0.5f, 0.0f, 1.0f);
    const size_t bars = std::min(visualizerObjects.size(), spectrum.size());
    for (size_t k = 0; k < bars; ++k) {
        InfoWaveMusic* bar = visualizerObjects[k].get();
        if (!bar) continue;
        auto* rect = bar->GetComponent<zuv::RectTransform>();
        if (!rect) continue;
        const zuv::Vector2 size = rect->GetSize();
        // With the default heights, a sample of 0.1 gives 15 + 0.1 * 410 * 5 = 220, and 0.2
        // already reaches the top of 425.
        const float target = minHeight + spectrum[k] * (maxHeight - minHeight) * 5.0f;
        const float height = std::clamp(size.y + (target - size.y) * blend, minHeight, maxHeight);
        rect->SetSize({size.x, height});
    }
}
