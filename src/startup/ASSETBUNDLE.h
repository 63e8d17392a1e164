// The song delivery: hands a level's song to the music player before the level is built. Level 1's
// song ships with the app; every other song is downloaded once from the content server (or read
// from a folder of this machine, for a file: address), checked against the manifest shipped with
// the app, kept in the data folder as "song_<id>" and opened from there ever after. Also picks the
// menu music at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Routine.h"
#include "platform/io/Transfer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "startup/SongArchives.h"

class ASSETBUNDLE : public zuv::Component {
public:
    static ASSETBUNDLE* instance;
    zuv::ObjectRef<zuv::GameObject> SPAWNGAME;     // set in the scene; not used
    zuv::ObjectRef<zuv::GameObject> MENUGAMEOBJ;   // root of the main menu
    zuv::ObjectRef<zuv::GameObject> GAMEPLAYOBJ;   // root of the gameplay screen
    zuv::ObjectRef<zuv::GameObject> ErrorNetwork;  // download error panel: RetryButton, ButtonHome
    zuv::ObjectRef<zuv::GameObject>
        CancelDownload;  // "ButtonCancelDownload" on the overlay, shown while a song downloads
    zuv::ObjectRef<zuv::Image> Loading;      // backdrop of the gameplay screen's loading overlay
    zuv::ObjectRef<zuv::Image> Headphone;    // headphone picture of the overlay; not used
    zuv::ObjectRef<zuv::Text> txtUserHP;     // hint label of the overlay; not used
    zuv::ObjectRef<zuv::Text> txtLoading;    // status label of the overlay: the progress texts
    std::shared_ptr<zuv::AudioClip> Song_1;  // level 1's song, packed with the app
    int32_t idLevel = 0;                     // level whose song is being delivered
    std::string urlAndroid;            // content base address (https:, or file: of a folder), ends in "song_"
    std::string savePathLevel;         // cache file last looked at
    int32_t downloadDataProgress = 0;  // download percentage last shown

    std::string contentCa;  // extra certificate authority for a private content server, or empty
    SongArchives archives;  // the shipped manifest every archive is checked against
    // Called after home from the error panel has gone back to the menu; a tool without a menu (the
    // play-map command) ends there.
    std::function<void()> onHome;

    // The content server's address and CA come from the settings in force (ContentSettings).
    ASSETBUNDLE();
    ~ASSETBUNDLE() override;
    void Awake() override;

    void DownLoadLevel(int idLevel);
    void PlayMainMusic(int idMusic);
    void RetryButton();
    void ButtonHome();
    // Stops the song's download and goes back to the menu: the transfer ends and its partial file
    // goes with it; the cache and the progress stay as they were.
    void ButtonCancelDownload();

    // The cache file of a level: "song_<id>" in the data folder.
    static std::string CachePath(int32_t id);

private:
    zuv::Routine DownloadFromServer();
    void StartDownload();
    std::shared_ptr<zuv::AudioClip> OpenCached(int32_t id);
    zuv::Result<std::shared_ptr<zuv::AudioClip>> TakeDownload(std::unique_ptr<zuv::Transfer> www);
    void Deliver(std::shared_ptr<zuv::AudioClip> clip);
    void SetStatus(const std::string& text);
    void ShowError(bool open);
    void ShowCancel(bool shown);
    void BackToMenu();
};
