// The recorder's scene: the recorder with its song source, the eight tile templates, the container
// MAP, the camera that follows, the lane and a status line. Built by `zuvstepper record`.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

class GMS_CREATE;

namespace scene {

class RecorderScene {
public:
    static constexpr const char* kName = "Recorder";

    struct Settings {
        int level = 1;                         // the level being made
        float speed = 1000;                    // forward speed while recording
        std::shared_ptr<zuv::AudioClip> song;  // may be empty: recording in silence
        std::string outDir = ".";              // recordings kept and level maps written here
    };

    // Tile templates "RecNote_1".."RecNote_8" and the moving mark "MoveMark". Note1 stands at x 0
    // (it is placed at random); Note2..Note8 stand where their keys put them.
    static constexpr float kNoteX[8] = {0, -240, -80, 80, 240, -160, 0, 160};  // A S D F, Q W E
    static void RegisterPrefabs();

    // Builds the scene; the creation steps have run when it returns. The recorder is the first root,
    // so that at the window's close it is destroyed while MAP still stands and keeps the recording.
    static GMS_CREATE* Build(const Settings& settings);
};

}  // namespace scene
