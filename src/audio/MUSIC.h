// The music player: the menu's preview loop, the run's song with pause and resume, the load
// transition between them, the music switch and the spectrum bars of the menu.
#pragma once

#include <memory>
#include <vector>

#include "audio/InfoWaveMusic.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Tween.h"

class MUSIC : public zuv::Component {
public:
    static MUSIC* instance;                     // the live player
    zuv::ObjectRef<zuv::AudioSource> auSource;  // the music source
    static bool isOnMusic;                      // the music switch; governs the preview only; never stored
    std::shared_ptr<zuv::AudioClip> SongPlay;   // the song the menu previews and a run plays; may be empty
    zuv::TweenRef seqMusicMain;                 // the menu-music loop, once built
    // The bars, in the order they take spectrum samples: bar k follows sample k.
    std::vector<zuv::ObjectRef<InfoWaveMusic>> visualizerObjects;
    int visualizerSimples = 64;  // spectrum samples asked for each physics tick
    float minHeight = 15;        // lowest bar height, canvas units
    float maxHeight = 425;       // highest bar height
    float updateSentivity = 10;  // bar response; half of it, clamped to 1, blends
    bool isWaveMusic = false;    // the bars move while true

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void PlayMainMusic_L1(std::shared_ptr<zuv::AudioClip> songPlay);
    void PlayMainMusicLoop();
    void LoadMusicPlay(std::shared_ptr<zuv::AudioClip> songPlay);
    void PlayMusic();
    void MusicPause();
    void ContinuesMusic();
    void RestartMusic();
    void setPitchPlay(float pit);
    void SettingMusic();

private:
    void StartMainLoop();
    void CompleteSourceTweens();

    std::vector<float> spectrum;  // one physics tick's samples, reused
};
