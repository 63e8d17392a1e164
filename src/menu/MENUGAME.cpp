#include "menu/MENUGAME.h"

#include <algorithm>
#include <utility>

#include "ads/ADS.h"
#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "import/MySongs.h"
#include "import/SongImporter.h"
#include "menu/InfoLevel.h"
#include "menu/MySongsPopup.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Tween.h"
#include "platform/io/Trace.h"
#include "platform/ui/ScrollList.h"
#include "progress/DATA.h"
#include "shop/GAMEMANAGER.h"
#include "startup/ASSETBUNDLE.h"
#include "startup/LevelSource.h"

using namespace zuv;

MENUGAME* MENUGAME::instance = nullptr;

namespace {

constexpr float kOverlaySeconds = 0.5f;  // the overlay fades in and out this fast
constexpr float kSlideSeconds = 0.25f;   // the popups slide this fast
constexpr float kRateRestY = 900;        // world y of the rate prompt's body when away
constexpr float kNoDiamondRestY = 1480;  // local y of the popup's body when away
constexpr int kDiamondReward = 20;       // diamonds for a menu advertisement

void TracePanel(const GameObject* panel, bool open) {
    if (panel && Trace::On()) Trace::Emit("panel", {{"name", panel->name()}, {"open", open}});
}

// Gives nullptr for an index outside the list as well as for an unset reference, so SelectTab can
// skip a tab that has no panel, background or icon.
template <class T>
T* At(const std::vector<ObjectRef<T>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace

// The first menu to wake takes the singleton and a later one leaves it alone; the destructor
// clears the pointer only for the object that holds it.
void MENUGAME::Awake() {
    if (!instance) instance = this;
}

MENUGAME::~MENUGAME() {
    if (instance == this) instance = nullptr;
}

// [SECTION] The level list

void MENUGAME::LoadDataLevel(float lateSeconds) {
    // Call this once: entries are added to lstLevel and nothing here clears it, so a second call
    // would list every song twice.
    if (ASSETBUNDLE::instance) ASSETBUNDLE::instance->PlayMainMusic(DATA::instance->Get_Level_Selected());
    lstLevel.reserve(DATA::listLevels.size() + DATA::listMySongs.size());
    for (const InfoDataLevel& record : DATA::listLevels) AddEntry(record);
    // The player's own songs come after the catalogue, under their heading.
    if (MySongsHeader && ContentLevel) {
        MySongsHeader->transform().SetParent(ContentLevel.get(), false);
        MySongsHeader->SetActive(true);
    }
    for (const InfoDataLevel& record : DATA::listMySongs) AddEntry(record);
    // An empty or unreadable catalogue has been logged by the store; the player is told on the tab.
    if (EmptyList) EmptyList->SetActive(lstLevel.empty());
    HideLoading(lateSeconds);
    MUSIC::instance->isWaveMusic = true;
}

void MENUGAME::AddEntry(const InfoDataLevel& record) {
    GameObject* entry = Prefabs::Instantiate(LevelSpawn, ContentLevel.get());
    auto* info = entry ? entry->GetComponent<InfoLevel>() : nullptr;
    if (!info) return;  // the missing template has been logged
    entry->SetName("Level_" + std::to_string(record.id));
    Vector3 p = entry->transform().localPosition();
    entry->transform().SetLocalPosition({p.x, p.y, 0});

    bool unlocked =
        LevelSource::IsMySong(record.id) || DATA::instance->Get_Level(std::to_string(record.id)) == 1;
    std::string cover;
    if (!lstAvatar.empty()) {
        cover = lstAvatar[static_cast<size_t>(idAvataring) % lstAvatar.size()];
        if (++idAvataring >= static_cast<int32_t>(lstAvatar.size())) idAvataring = 0;
    }
    std::string star = unlocked ? StarSprite(record.id) : std::string();
    info->getInfoLevel(record.id, record.nameLevel, record.singer, record.speed, record.type, record.price,
                       record.ishot, unlocked, cover, star);
    if (LevelSource::IsMySong(record.id)) info->ShowDifficulty(DifficultyOf(record.id));
    entry->transform().SetLocalScale({1, 1, 1});
    lstLevel.emplace_back(info);
}

void MENUGAME::AddMySong(const MySong& song) {
    MySongs::Publish(song);
    const InfoDataLevel* record = DATA::FindLevel(song.id);
    if (!record) return;
    // A song laid again keeps its entry, filled anew.
    for (const ObjectRef<InfoLevel>& entry : lstLevel) {
        if (!entry || entry->idLevel != song.id) continue;
        entry->getInfoLevel(record->id, record->nameLevel, record->singer, record->speed, record->type,
                            record->price, record->ishot, true,
                            entry->HEADLEVEL ? entry->HEADLEVEL->sprite : "", StarSprite(record->id));
        entry->ShowDifficulty(song.difficulty);
        return;
    }
    AddEntry(*record);
    // The player is shown the song just added, where its play button can be pressed.
    ScrollList* list = ContentLevel ? ContentLevel->gameObject()->GetComponent<ScrollList>() : nullptr;
    if (list && !lstLevel.empty() && lstLevel.back()->idLevel == song.id)
        list->ShowChild(lstLevel.back()->transform());
}

// Removes the stored song first and touches the list only when that worked, so a failed removal
// leaves the entry in place and in step with the store.
void MENUGAME::RemoveMySong(InfoLevel* entry) {
    if (!entry) return;
    const int32_t id = entry->idLevel;
    if (Status removed = MySongs::Remove(id); !removed) {
        Log::Line("MENUGAME: the song could not be removed: " + removed.error().message);
        return;
    }
    if (Trace::On()) Trace::Emit("removed", {{"level", id}});
    // The reference goes while the entry still exists, because the match depends on get()
    // returning its pointer.
    std::erase_if(lstLevel, [entry](const ObjectRef<InfoLevel>& e) { return e.get() == entry; });
    GameObject::Destroy(entry->gameObject());
    DATA::instance->GetDiamondMenu();  // the star total without the song's stars
}

// [SECTION] Adding the player's own songs

// The difficulty a player's song is laid at, as its index lists it.
std::string MENUGAME::DifficultyOf(int32_t id) const {
    for (const MySong& song : MySongs::Read())
        if (song.id == id) return song.difficulty;
    return "normal";
}

void MENUGAME::LayMySongAgain(InfoLevel* entry) {
    if (!entry) return;
    const std::vector<MySong> songs = MySongs::Read();
    auto song =
        std::find_if(songs.begin(), songs.end(), [entry](const MySong& s) { return s.id == entry->idLevel; });
    if (song == songs.end()) return;
    if (!SongImporter::instance || !SongImporter::instance->StartLayAgain(*song, entry->nextDifficulty))
        return;
    layingAgain = song->id;
    if (Loading) Loading->gameObject()->SetActive(true);
    FadeOverlay(
        1, [] {}, kOverlaySeconds);
    ImportProgress(0);
}

void MENUGAME::ImportSong(const std::string& path) {
    MySongsPopup* popup = MySongsPopup::instance;
    const std::string difficulty = popup ? popup->difficulty : "normal";
    if (!SongImporter::instance || !SongImporter::instance->StartImport(path, difficulty)) {
        if (popup) popup->SetStatus("A song is being added already.");
        return;
    }
    if (popup) popup->Show(false);
    if (Loading) Loading->gameObject()->SetActive(true);
    FadeOverlay(
        1, [] {}, kOverlaySeconds);
    ImportProgress(0);
}

// `done` is a fraction, cut rather than rounded to a whole percentage: 0.376 shows 37%.
void MENUGAME::ImportProgress(double done) {
    std::string text = "Analysing the song: " + std::to_string(static_cast<int>(done * 100)) + "%";
    if (txtLoading) txtLoading->SetText(text);
    if (Trace::On()) Trace::Emit("status", {{"text", text}});
}

void MENUGAME::ImportDone(const Result<MySong>& song) {
    MySongsPopup* popup = MySongsPopup::instance;
    const bool again = layingAgain != 0;
    layingAgain = 0;
    if (again) {
        // The song stays as it was when it cannot be laid again; the overlay says why.
        std::string text = song ? "Laid again: " + song->title + ", " + song->difficulty
                                : "Not laid again: " + song.error().message;
        if (song) AddMySong(*song);
        if (!song) Log::Line("MENUGAME: the song was not laid again: " + song.error().message);
        if (txtLoading) txtLoading->SetText(text);
        if (Trace::On()) Trace::Emit("status", {{"text", text}});
        HideLoading();
        return;
    }
    if (song) {
        AddMySong(*song);
        std::string text = "Added: " + song->title;
        if (txtLoading) txtLoading->SetText(text);
        if (Trace::On()) Trace::Emit("status", {{"text", text}});
        if (popup) popup->songPath.clear();
    } else {
        // The popup says why; the field keeps the path so that the player can mend it.
        Log::Line("MENUGAME: the song was not added: " + song.error().message);
        if (popup) popup->SetStatus("Not added: " + song.error().message);
        if (Trace::On()) Trace::Emit("status", {{"text", "Not added: " + song.error().message}});
        if (popup) popup->Show(true);
    }
    HideLoading();
}

// The picture for the level's stored best stars. A stored value outside 0..3 (a store written by
// hand or by a later version) shows the nearest picture instead of reading past the list.
const std::string& MENUGAME::StarSprite(int idLevel) const {
    static const std::string none;
    // Tested before the clamp, because an empty list would give it an upper bound of -1 below its
    // lower bound of 0, which std::clamp does not allow.
    if (lstStar.empty()) return none;
    int stars = std::clamp(DATA::instance->Get_Level_Star(idLevel), 0, static_cast<int>(lstStar.size()) - 1);
    return lstStar[static_cast<size_t>(stars)];
}

// [SECTION] The overlay

void MENUGAME::HideLoading(float lateSeconds) {
    // A late start shortens the fade: 0.2 s late leaves 0.3 s, and from 0.5 s on nothing is left.
    // The backdrop is switched off in the callback so that it stays visible while it fades.
    FadeOverlay(
        0,
        [this] {
            if (Loading) Loading->gameObject()->SetActive(false);
            Trace::Emit("ready", {{"screen", "menu"}});
        },
        std::max(0.0f, kOverlaySeconds - lateSeconds));
}

// Fades the four parts of the overlay; `done` runs when the status label's fade completes. A fade
// still running from before is dropped so that its end cannot undo this one.
void MENUGAME::FadeOverlay(float alpha, std::function<void()> done, float seconds) {
    if (Loading) {
        Tween::Kill(Loading.get());
        Tween::Fade(*Loading, alpha, seconds);
    }
    if (Headphone) {
        Tween::Kill(Headphone.get());
        Tween::Fade(*Headphone, alpha, seconds);
    }
    if (txtUserHeadphone) {
        Tween::Kill(txtUserHeadphone.get());
        Tween::Fade(*txtUserHeadphone, alpha, seconds);
    }
    if (txtLoading) {
        Tween::Kill(txtLoading.get());
        Tween::Fade(*txtLoading, alpha, seconds).OnComplete(std::move(done));
    } else if (done) {
        // Without a status label there is no fade to wait for, so the callback runs at once;
        // otherwise LevelPlay would never reach gameplay and HideLoading would never switch the
        // backdrop off.
        done();
    }
}

// [SECTION] Starting a level and coming back

void MENUGAME::LevelPlay(InfoLevel* infoLevel) {
    LevelPlaying = infoLevel;
    if (Loading) Loading->gameObject()->SetActive(true);
    FadeOverlay(
        1,
        [this] {
            if (GAMEPLAYOBJ) GAMEPLAYOBJ->SetActive(true);
            if (InfoLevel* level = LevelPlaying.get(); level && ASSETBUNDLE::instance)
                ASSETBUNDLE::instance->DownLoadLevel(level->idLevel);
            MUSIC::instance->isWaveMusic = false;
            gameObject()->SetActive(false);
        },
        kOverlaySeconds);
}

void MENUGAME::EndGameBackHome() {
    CheckAutoRate();
    if (InfoLevel* level = LevelPlaying.get()) level->UpdateBestStar(StarSprite(level->idLevel));
    MUSIC::instance->PlayMainMusicLoop();
    DATA::instance->GetDiamondMenu();
    HideLoading();
}

void MENUGAME::ABBackHome() {
    MUSIC::instance->isWaveMusic = true;
    CheckAutoRate();
    HideLoading();
}

// [SECTION] Tabs

void MENUGAME::ButtonLevel_Click() {
    SelectTab(0);
}
void MENUGAME::ButtonShop_Click() {
    SelectTab(1);
}
void MENUGAME::ButtonSetting_Click() {
    SelectTab(2);
}

// Turns the old tab off by its index before idMenu changes, then the new one on. From 0 to 2,
// panel 0 closes and its button takes lstIconDisable[0], then panel 2 opens and its button takes
// lstIconEnable[2]. Pressing the selected tab only makes the sound.
void MENUGAME::SelectTab(int t) {
    SFX::instance->Sound_MainClick();
    if (idMenu == t) return;
    const int i = idMenu;
    if (GameObject* panel = At(lstMenu, i)) {
        panel->SetActive(false);
        TracePanel(panel, false);
    }
    if (Image* background = At(lstImgButtonMenu, i)) Tween::Fade(*background, 0, 0);
    if (Image* icon = At(lstIconButtonMenu, i); icon && i < static_cast<int>(lstIconDisable.size()))
        icon->sprite = lstIconDisable[static_cast<size_t>(i)];
    idMenu = t;
    if (GameObject* panel = At(lstMenu, t)) {
        panel->SetActive(true);
        TracePanel(panel, true);
    }
    if (Image* background = At(lstImgButtonMenu, t)) Tween::Fade(*background, 1, 0);
    if (Image* icon = At(lstIconButtonMenu, t); icon && t < static_cast<int>(lstIconEnable.size()))
        icon->sprite = lstIconEnable[static_cast<size_t>(t)];
}

// [SECTION] Rate prompt

void MENUGAME::CheckAutoRate() {
    if (DATA::instance->CheckAutoShowRate()) OpenRate();
}

void MENUGAME::OpenRate() {
    if (RATE) {
        RATE->SetActive(true);
        TracePanel(RATE.get(), true);
    }
    SlideRate(0, kSlideSeconds, nullptr);
}

// A slide still running is dropped first: two slides of one body would pull it both ways.
void MENUGAME::SlideRate(float y, float duration, std::function<void()> done) {
    if (!RateMove) return;
    Tween::Kill(RateMove.get());
    TweenRef slide = Tween::MoveY(*RateMove, y, duration);
    if (done) slide.OnComplete(std::move(done));
}

void MENUGAME::Button_ShowRate_Click() {
    SFX::instance->Sound_Click();
    OpenRate();
}

void MENUGAME::Button_RateNow_Click() {
    SFX::instance->Sound_Click();
    if (GAMEMANAGER::instance) GAMEMANAGER::instance->RateUs();
    SlideRate(kRateRestY, 0, nullptr);
    if (RATE) {
        RATE->SetActive(false);
        TracePanel(RATE.get(), false);
    }
}

void MENUGAME::Button_RateLater_Click() {
    SFX::instance->Sound_Click();
    // The prompt is hidden only after it has slid away. If it is reopened during the slide,
    // SlideRate drops the old slide along with this callback, so the reopened prompt is not
    // hidden.
    SlideRate(kRateRestY, kSlideSeconds, [this] {
        if (RATE) {
            RATE->SetActive(false);
            TracePanel(RATE.get(), false);
        }
    });
}

// [SECTION] Not-enough-diamonds popup and free diamonds

void MENUGAME::ShowNotDiamond() {
    if (NotDiamondObj) {
        NotDiamondObj->SetActive(true);
        TracePanel(NotDiamondObj.get(), true);
    }
    SlideNotDiamond(0, kSlideSeconds, nullptr);
}

void MENUGAME::SlideNotDiamond(float y, float duration, std::function<void()> done) {
    if (!NoDiamondMove) return;
    Tween::Kill(NoDiamondMove.get());
    TweenRef slide = Tween::LocalMoveY(*NoDiamondMove, y, duration);
    if (done) slide.OnComplete(std::move(done));
}

void MENUGAME::ButtonXNotDiamond_Click() {
    SFX::instance->Sound_Click();
    SlideNotDiamond(kNoDiamondRestY, kSlideSeconds, [this] {
        if (NotDiamondObj) {
            NotDiamondObj->SetActive(false);
            TracePanel(NotDiamondObj.get(), false);
        }
    });
}

void MENUGAME::ButtonAds_DiamondMenu_Not_Click() {
    SFX::instance->Sound_Click();
    if (ADS::instance) ADS::instance->ShowReward_DiamondMenu_Not();
}

// Also puts the popup away, unlike AdsDone_DiamondMenu, which pays the same reward but has no
// popup to close.
void MENUGAME::AdsDone_DiamondMenu_Not() {
    SFX::instance->Sound_RewardDiamond();
    SlideNotDiamond(kNoDiamondRestY, 0, [this] {
        if (NotDiamondObj) {
            NotDiamondObj->SetActive(false);
            TracePanel(NotDiamondObj.get(), false);
        }
    });
    DATA::instance->UpDiamondMenu(kDiamondReward);
}

void MENUGAME::ButtonAds_DiamondMenu_Click() {
    SFX::instance->Sound_Click();
    if (ADS::instance) ADS::instance->ShowReward_DiamondMenu();
}

void MENUGAME::AdsDone_DiamondMenu() {
    SFX::instance->Sound_RewardDiamond();
    DATA::instance->UpDiamondMenu(kDiamondReward);
}
