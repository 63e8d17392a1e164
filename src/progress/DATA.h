// The player's progress: every value lives in the key-value store and is read and written there
// on each call. Also owns the four on-screen star and diamond counters and the level catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Result.h"
#include "platform/ui/Text.h"
#include "progress/InfoDataLevel.h"

class DATA : public zuv::Component {
public:
    static DATA* instance;
    std::string AssetData;                          // the catalogue's JSON text, set in the scene
    static std::string strData;                     // AssetData, copied in the creation step
    static std::vector<InfoDataLevel> listLevels;   // the parsed catalogue; index id - 1
    static std::vector<InfoDataLevel> listMySongs;  // the player's own songs, in the order added
    // Set once a session, when the player is first to be told that progress cannot be saved; the
    // notices manager shows its notice from then on.
    static bool progressUnsaved;
    // Set when the store was found damaged at the start: what the player is told about it (what
    // happened, where the damaged copy was kept). Empty when the store was sound.
    static std::string damageNotice;
    zuv::ObjectRef<zuv::Text> txtStarMenu;     // menu: total of best stars
    zuv::ObjectRef<zuv::Text> txtDiamondMenu;  // menu: diamond balance
    zuv::ObjectRef<zuv::Text> txtDiamondWin;   // win panel: diamond balance
    zuv::ObjectRef<zuv::Text> txtDiamondEnd;   // results panel: diamond balance

    // Store keys; the per-level and per-skin ones are followed by the id in decimal.
    std::string KEY_OPENGAME = "KEY_OPENGAME";              // data version
    std::string KEY_LEVEL = "KEY_LEVEL";                    // + level id: 1 = unlocked
    std::string KEY_LEVEL_SELECTED = "KEY_LEVEL_SELECTED";  // level chosen last
    std::string KEY_LEVEL_STAR = "KEY_LEVEL_STAR";          // + level id: best stars 0-3
    std::string KEY_STAR = "KEY_STAR";                      // sum of all best stars
    std::string KEY_DIAMOND = "KEY_DIAMOND";                // diamond balance
    std::string KEY_ITEM = "KEY_ITEM";                      // + skin id: 1 = unlocked
    std::string KEY_ITEM_SELECTED = "KEY_ITEM_SELECTED";    // skin in use
    std::string KEY_TARGETSHOWRATE = "KEY_TARGETSHOWRATE";  // returns home until the rate prompt
    std::string KEY_COUNTSHOWRATE = "KEY_COUNTSHOWRATE";    // returns home counted so far
    std::string KEY_VERRATE = "KEY_VERRATE";                // rate-prompt scheme last applied
    std::string KEY_LATENCY = "KEY_LATENCY";  // the player's audio latency offset, ms (calibration)
    int32_t VERSION = 1001;                   // data version; any other stored version wipes the progress
    int32_t verRate = 1;                      // rate-prompt scheme; a change resets the prompt's target
    int32_t countRate = 0;                    // copy of KEY_COUNTSHOWRATE

    ~DATA() override;
    void Awake() override;
    void Start() override;

    int32_t Get_Level(std::string_view id);  // id already in decimal
    void Set_Level(int id);
    int32_t Get_Level_Selected();
    void Set_Level_Selected(int id);
    int32_t Get_Level_Star(int id);
    int32_t Get_Item(int id);
    void Set_Item(int id);
    int32_t Get_Item_Selected();
    void Set_Item_Selected(int id);

    // The latency offset (ms, -500..500) that the calibration found: how much later than the sound
    // card says the player hears the music. LatencySetting applies it to the song clock.
    int32_t Get_Latency();
    void Set_Latency(int ms);
    static constexpr int kMaxLatencyMs = 500;

    bool CheckAutoShowRate();  // counts one return home; true when the rate prompt is due
    void SetDataEndGame(int idLevel, int iDiamondPlus, int iStar);

    void GetDiamondMenu();
    void GetDiamondWin();
    void GetDiamondEnd();
    void UpDiamondMenu(int iPlus);
    void UpDiamondWin(int iPlus);
    void UpDiamondEnd(int iPlus);
    bool isCheckDiamondLevel(int price);  // pays the price if the balance allows

    // Purchases and unlocks that span keys land whole or not at all: the payment, the unlock and
    // the selection are one transaction. BuyLevel is false (nothing changed) when the balance does
    // not allow the price or cannot be read.
    bool BuyLevel(int id, int price);
    void UnlockLevel(int id);  // unlocked and selected: a rewarded advertisement's unlock
    void UnlockItem(int id);   // a ball skin unlocked and selected

    // The body of the notice that progress cannot be saved: why, in the player's words.
    static std::string UnsavedText();

    int32_t Get_TargetShowRate();
    int32_t Get_CountShowRate();
    void Set_TargetShowRate(int iData);
    void Get_CountShowRate(int iData);  // writes the counter, despite the name

    // Developer reset: every level open with three stars, 3000 diamonds. The name is in brackets
    // so that test files, where TEST is GoogleTest's macro, can include this header; they call it
    // as (data->TEST)().
    void(TEST)();

    // Appends one record per catalogue entry of strData to listLevels.
    static void getJsonDataLevel();
    // The record of a catalogue level or of one of the player's own songs; null for neither.
    static const InfoDataLevel* FindLevel(int id);

    // A removed song's progress: its best stars leave the total and its keys are deleted; a song
    // chosen last gives way to level 1. False when the store refused (nothing is changed then).
    bool ForgetLevel(int id);

private:
    // The stored value; absent is 0, and so is a value that could not be read (for display only).
    int32_t GetData(std::string_view key);
    // Keeps "could not be read" apart: changes computed from a value must not be made without it.
    zuv::Result<int32_t> ReadData(std::string_view key);
    void WarnUnsaved(const std::string& why);
    void WarnDamaged();
    // Ends a change begun with Begin (began false: its writes went one by one). False, and the
    // player told once, when it is not on disk now: it is kept in memory and lands whole later.
    bool CommitChange(bool began, const char* why);
    bool SetData(std::string_view key, int32_t i);
    bool DeleteData(std::string_view key);
    static std::string Key(std::string_view prefix, int id);
    // The first start's values; wipe false leaves the keys it does not write as they are.
    void ResetProgress(bool wipe = true);
    void AddDiamond(zuv::ObjectRef<zuv::Text>& label, int iPlus);
    void GetDiamond(zuv::ObjectRef<zuv::Text>& label);
    std::optional<int32_t> Pay(int price);
    static void ShowNumber(zuv::ObjectRef<zuv::Text>& label, int32_t value);
    static void TraceLabel(const zuv::Text& text, int32_t value);
    static void CountTo(zuv::ObjectRef<zuv::Text>& label, int32_t value);
};
