// The level recorder, a designer's mode of the game. Space plays the song and starts the recorder
// moving forward at the level's speed, as the ball does in a run; each tile key drops a tile at the
// recorder's forward position. K loads a kept recording for export, L writes its level map.
//
//   K        load the recording "level_" + (idCreate + 1) for export; logs the star and text places
//   L        write "Level_" + idCreate + ".json" from the loaded recording, checked by the map check
//   Space    start recording (once)
//   Z, X     Note1 at a random x from -210 to 210; X marks the tile as moving
//   A S D F Q W E   Note2 .. Note8 at the template's own x
//   Escape   end the recording: keep it as "level_" + idCreate and close the recorder
//
// A recording is kept as the file "level_<id>.template.json" in `templateDir`: the container's tiles
// with their template, position and sub-objects. It is written when the recording ends (Escape, or
// the recorder going away with the window).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/Text.h"

class GMS_CREATE : public zuv::Component {
public:
    int32_t idCreate = 0;                      // the level being made; K raises it by one
    zuv::ObjectRef<zuv::Transform> Cam;        // the camera that follows the recorder
    std::string DataLevelTA;                   // not used
    zuv::ObjectRef<zuv::Transform> MAP;        // the container recorded tiles go under
    zuv::ObjectRef<zuv::AudioSource> aSource;  // plays the song when recording starts
    std::shared_ptr<zuv::AudioClip> aClip;     // the song to record against
    float speed = 1000;                        // forward speed while recording, units per second
    bool isRun = false;                        // recording has started
    std::vector<std::string> lstNameDelete;    // marker sub-objects the export load removes
    int32_t countNote = 0;                     // tiles placed so far; the next tile's name
    int32_t HeightLine = 30;                   // not used
    std::string Note1, Note2, Note3, Note4, Note5, Note6, Note7, Note8;  // tile templates
    zuv::ObjectRef<zuv::GameObject> obj;                                 // the recording loaded by the last K
    zuv::Json ListNote;                                                  // the level map being exported
    zuv::Json arrListNote;                                               // its tile records

    // Where recordings are kept and level maps written, and what the recorder shows.
    std::string templateDir = ".";
    std::string exportDir = ".";
    zuv::ObjectRef<zuv::Text> txtStatus;  // one line on the recorder's screen
    std::function<void()> onEnd;          // the recording has ended (Escape)
    std::function<void()> onWriteFailed;  // a recording or level map could not be written (logged)

    // The sub-object that marks a tile as moving (placed by X); its side gives the export's digit.
    static constexpr const char* kMoveMark = "MoveMark";

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void RemoveStarAndPercent();
    void SpawnJson();
    void SPAWNNODE_1(bool isMove);
    void SPAWNNODE_2(const std::string& note);
    void MaHoa(int type, float posx, float posy, float posz, int numHide, int iMove);
    void CamFollowV2();
    // Keeps the recording and calls onEnd; the recorder stays as it is.
    void EndRecording();

    // The K line for a recording of n tiles.
    static std::string StarLine(int n);

private:
    void StartRecording();
    zuv::GameObject* PlaceNote(const std::string& note, zuv::Vector3 at, bool fromTemplateX);
    void SaveTemplate();
    void ShowStatus();

    double travelled = 0;   // forward distance since recording started, summed without float drift
    zuv::Vector3 startPos;  // the recorder's position when recording started
    bool isSaved = false;
    std::string lastAction;  // shown on the status line
};
