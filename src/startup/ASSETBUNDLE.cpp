#include "startup/ASSETBUNDLE.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "import/MySongs.h"
#include "menu/MENUGAME.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "play/SpawnNode.h"
#include "startup/ContentSettings.h"
#include "startup/LevelSource.h"

using namespace zuv;

ASSETBUNDLE* ASSETBUNDLE::instance = nullptr;

namespace {

const char* const kComplete = "100% Complete!";
const char* const kError = "Download Error!";
constexpr float kErrorWait = 1.5f;  // seconds between a failed request and the error panel

// Where a download is written until it has passed every check.
std::string PartPath(const std::string& cachePath) {
    return cachePath + ".download";
}

void EmitDownload(int32_t id, const char* state, uint64_t bytes, Trace::Fields extra = {}) {
    if (!Trace::On()) return;
    Trace::Fields event{{"id", id}, {"state", state}, {"bytes", bytes}};
    for (TraceField& field : extra) event.push_back(std::move(field));
    Trace::Emit("download", event);
}

}  // namespace

ASSETBUNDLE::ASSETBUNDLE() {
    const ContentSettings& settings = ContentSettings::Current();
    urlAndroid = settings.contentUrl;
    contentCa = settings.contentCa;
}

ASSETBUNDLE::~ASSETBUNDLE() {
    if (instance == this) instance = nullptr;
}

void ASSETBUNDLE::Awake() {
    if (!instance) instance = this;
    archives = SongArchives::Load();
}

std::string ASSETBUNDLE::CachePath(int32_t id) {
    return Files::Join(Files::DataDir(), "song_" + std::to_string(id));
}

// [SECTION] Delivering a level's song

void ASSETBUNDLE::DownLoadLevel(int id) {
    idLevel = id;
    if (Loading) Loading->gameObject()->SetActive(true);
    switch (LevelSource::SongOf(idLevel)) {
        case LevelSource::Song::Packed:
            MUSIC::instance->LoadMusicPlay(Song_1);
            SetStatus(kComplete);
            SpawnNode::instance->SpawnLevel(idLevel);
            return;
        case LevelSource::Song::MySong:
            // The player's own songs are on disk already; one that cannot be opened plays silently, as
            // a run without its song does, and the log says why.
            Deliver(MySongs::OpenSong(idLevel));
            return;
        case LevelSource::Song::Server:
        case LevelSource::Song::Designer:  // the designer's song is handed over before the level is built
            break;
    }
    StartDownload();
}

void ASSETBUNDLE::StartDownload() {
    StopRoutine("DownloadFromServer");
    StartRoutine("DownloadFromServer", DownloadFromServer());
}

// The request lives in the routine: however the routine ends (done, failed, stopped, its object
// deactivated or destroyed), the request goes with it and a running transfer is cancelled.
Routine ASSETBUNDLE::DownloadFromServer() {
    std::unique_ptr<Transfer> www;
    const int32_t id = idLevel;
    savePathLevel = CachePath(id);
    // A cache hit is delivered inside the call that asked for it: no frame passes.
    if (std::shared_ptr<AudioClip> cached = OpenCached(id)) {
        std::error_code ec;
        EmitDownload(id, "hit", static_cast<uint64_t>(std::filesystem::file_size(savePathLevel, ec)));
        Deliver(std::move(cached));
        co_return;
    }

    downloadDataProgress = 0;
    SetStatus("LOADING: 0%");
    const std::string url = urlAndroid + std::to_string(id);
    if (Transfer::RefusedUrl(url).empty()) {
        // A song is taken no further than its published size: a longer body fails at once.
        const SongArchives::Expected* expected = archives.Find(id);
        www = Transfer::Start(url, {contentCa, PartPath(savePathLevel), expected ? expected->size : 0});
        EmitDownload(id, "start", 0, {{"url", url}});
    }
    // However the routine ends, the cancel button goes with the download.
    struct CancelShown {
        ASSETBUNDLE* bundle;
        ~CancelShown() { bundle->ShowCancel(false); }
    } cancelShown{this};
    if (www) ShowCancel(true);
    bool shown = false;
    while (www && !www->IsDone()) {
        // Truncated toward zero: 0.999 shows 99.
        auto percent = static_cast<int32_t>(www->Progress() * 100.0f);
        if (!shown || percent != downloadDataProgress) {
            shown = true;
            downloadDataProgress = percent;
            SetStatus("Downloading: " + std::to_string(percent) + "% (Just The First Time)");
            EmitDownload(id, "progress", 0, {{"percent", percent}});
        }
        co_await NextFrame{};
    }

    ShowCancel(false);
    const uint64_t bytes = www ? www->BodySize() : 0;
    Result<std::shared_ptr<AudioClip>> song = TakeDownload(std::move(www));
    if (!song) {
        Log::Line("ASSETBUNDLE: level " + std::to_string(id) + ": " + song.error().message);
        EmitDownload(id, "error", bytes, {{"why", song.error().message}});
        co_await WaitSeconds{kErrorWait};
        ShowError(true);
        SetStatus(kError);
        co_return;
    }
    EmitDownload(id, "done", bytes);
    Deliver(std::move(*song));
}

// The cached song of a level, or nothing when there is none. A file that fails the checks (left by
// an older build, damaged on disk) is deleted, so the level is downloaded again.
std::shared_ptr<AudioClip> ASSETBUNDLE::OpenCached(int32_t id) {
    const std::string path = CachePath(id);
    if (!Files::Exists(path)) return nullptr;
    Result<std::shared_ptr<AudioClip>> clip = archives.OpenSong(path, id);
    if (clip) return *clip;
    Log::Line("ASSETBUNDLE: the cached song of level " + std::to_string(id) + " is unusable (" +
              clip.error().message + "); it is deleted and downloaded again");
    Files::Remove(path);
    return nullptr;
}

// Ends the request; a body that passes every check becomes the cache file, anything else is an
// error and leaves no file behind.
Result<std::shared_ptr<AudioClip>> ASSETBUNDLE::TakeDownload(std::unique_ptr<Transfer> www) {
    const std::string url = urlAndroid + std::to_string(idLevel);
    if (!www) return Error{"refused to download: " + Transfer::RefusedUrl(url)};
    const bool failed = www->IsFailed();
    const std::string why = www->ErrorText();
    www.reset();  // the body is on disk, or was removed with a failed transfer
    if (failed) return Error{"download of " + url + " failed: " + why};

    const std::string part = PartPath(savePathLevel);
    Result<std::shared_ptr<AudioClip>> clip = archives.OpenSong(part, idLevel);
    if (!clip) {
        Files::Remove(part);
        return Error{"the download of " + url + " is not the published song: " + clip.error().message};
    }
    if (Status kept = Files::Replace(part, savePathLevel); !kept) {
        // The song is fine, only the cache is not: play it now, download it again next time.
        Files::Remove(part);
        Log::Line("ASSETBUNDLE: " + kept.error().message);
    }
    return clip;
}

void ASSETBUNDLE::Deliver(std::shared_ptr<AudioClip> clip) {
    MUSIC::instance->LoadMusicPlay(std::move(clip));
    SetStatus(kComplete);
    SpawnNode::instance->SpawnLevel(idLevel);
}

void ASSETBUNDLE::SetStatus(const std::string& text) {
    if (txtLoading) txtLoading->SetText(text);
    if (Trace::On()) Trace::Emit("status", {{"text", text}});
}

void ASSETBUNDLE::ShowError(bool open) {
    if (!ErrorNetwork) return;
    if (ErrorNetwork->activeSelf() == open) return;
    ErrorNetwork->SetActive(open);
    if (Trace::On()) Trace::Emit("panel", {{"name", "ErrorNetwork"}, {"open", open}});
}

// [SECTION] The error panel and the menu music

void ASSETBUNDLE::RetryButton() {
    if (SFX::instance) SFX::instance->Sound_Click();
    ShowError(false);
    StartDownload();
}

void ASSETBUNDLE::ShowCancel(bool shown) {
    if (CancelDownload && CancelDownload->activeSelf() != shown) CancelDownload->SetActive(shown);
}

void ASSETBUNDLE::ButtonHome() {
    if (SFX::instance) SFX::instance->Sound_Click();
    BackToMenu();
}

void ASSETBUNDLE::ButtonCancelDownload() {
    if (SFX::instance) SFX::instance->Sound_Click();
    // The request lives in the routine: stopping it cancels the transfer, whose partial file is
    // removed before this returns. Nothing was cached or booked, so nothing is lost.
    StopRoutine("DownloadFromServer");
    ShowCancel(false);
    EmitDownload(idLevel, "cancelled", 0);
    Log::Line("ASSETBUNDLE: level " + std::to_string(idLevel) + ": download cancelled by the player");
    BackToMenu();
}

void ASSETBUNDLE::BackToMenu() {
    ShowError(false);
    if (MENUGAMEOBJ) MENUGAMEOBJ->SetActive(true);
    if (GAMEPLAYOBJ) GAMEPLAYOBJ->SetActive(false);
    if (MENUGAME::instance) MENUGAME::instance->ABBackHome();
    if (onHome) onHome();
}

void ASSETBUNDLE::PlayMainMusic(int idMusic) {
    std::shared_ptr<AudioClip> clip = Song_1;
    switch (LevelSource::SongOf(idMusic)) {
        case LevelSource::Song::MySong:
            if (std::shared_ptr<AudioClip> own = MySongs::OpenSong(idMusic)) clip = std::move(own);
            break;
        case LevelSource::Song::Server:
            savePathLevel = CachePath(idMusic);
            clip = OpenCached(idMusic);
            break;
        case LevelSource::Song::Packed:
        case LevelSource::Song::Designer:
            break;
    }
    MUSIC::instance->PlayMainMusic_L1(std::move(clip));
}
