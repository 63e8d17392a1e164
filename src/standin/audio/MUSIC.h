// The music player (build scaffolding; see src/standin/README.md): counts the calls of a run.
#pragma once
#include "platform/Component.h"
class MUSIC : public zuv::Component {
public:
    static MUSIC* instance;
    bool isWaveMusic = false;
    void Awake() override;
    ~MUSIC() override;
    void PlayMusic() { ++plays; }
    void MusicPause() { ++pauses; }
    void ContinuesMusic() { ++resumes; }
    void RestartMusic() { ++restarts; }
    int plays = 0, pauses = 0, resumes = 0, restarts = 0;
};
