#include "progress/DATA.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/io/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Trace.h"
#include "startup/LevelSource.h"

DATA* DATA::instance = nullptr;
bool DATA::progressUnsaved = false;
std::string DATA::damageNotice;
std::string DATA::strData;
std::vector<InfoDataLevel> DATA::listLevels;
std::vector<InfoDataLevel> DATA::listMySongs;

namespace {

constexpr float kCountSeconds = 0.25f;  // diamond labels count to a new balance this fast

// Balances and counters stop at the ends of the stored range instead of wrapping around.
int32_t Sum(int32_t value, int64_t plus) {
    int64_t sum = int64_t{value} + plus;
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(sum);
}

}  // namespace

DATA::~DATA() {
    if (instance == this) instance = nullptr;
}

// [SECTION] Lifecycle

void DATA::Awake() {
    if (!instance) instance = this;
    strData = AssetData;
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    if (!store.DamagedCopy().empty()) WarnDamaged();
    // A fresh install reads version 0; any other version than ours starts the progress over, after
    // a copy of it is kept (a newer version's progress survives a downgrade that way). A version
    // that could not be read wipes nothing; only a store that cannot be opened at all starts the
    // session from the first-run defaults, kept in memory.
    zuv::Result<int32_t> version = ReadData(KEY_OPENGAME);
    if (!version.ok()) {
        if (!store.IsOpen()) {
            // A store another program holds has progress of its own that cannot be read now: the
            // first levels and skin stay playable, and what was never read is not shown as 0.
            bool inUse = store.LastTrouble() == zuv::KeyValueStore::Trouble::InUse;
            ResetProgress(!inUse);
            WarnUnsaved(inUse ? "the progress store is in use by another program"
                              : "the progress store cannot be opened");
        }
    } else if (*version != VERSION) {
        if (*version != 0) store.KeepCopy(".version-" + std::to_string(*version));
        ResetProgress();
    }
    if (GetData(KEY_VERRATE) != verRate) {
        SetData(KEY_TARGETSHOWRATE, 3);
        SetData(KEY_VERRATE, verRate);
    }
}

void DATA::Start() {
    countRate = GetData(KEY_COUNTSHOWRATE);
}

void DATA::ResetProgress(bool wipe) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool inTransaction = store.Begin();
    if (wipe) store.DeleteAll();
    SetData(Key(KEY_LEVEL, 1), 1);
    SetData(Key(KEY_LEVEL, 2), 1);
    SetData(Key(KEY_LEVEL, 3), 1);
    SetData(KEY_VERRATE, 3);
    SetData(KEY_LEVEL_SELECTED, 1);
    SetData(Key(KEY_ITEM, 0), 1);
    SetData(KEY_ITEM_SELECTED, 0);
    // Written last: a reset cut short by a crash is redone at the next start.
    SetData(KEY_OPENGAME, VERSION);
    if (inTransaction && !store.Commit()) store.Rollback();
}

// [SECTION] Latency offset

int32_t DATA::Get_Latency() {
    // A value from elsewhere (an edited store) is kept within what calibration can propose.
    return std::clamp(GetData(KEY_LATENCY), -kMaxLatencyMs, kMaxLatencyMs);
}

void DATA::Set_Latency(int ms) {
    const int32_t value = std::clamp(ms, -kMaxLatencyMs, kMaxLatencyMs);
    SetData(KEY_LATENCY, value);
}

// [SECTION] Levels and skins

int32_t DATA::Get_Level(std::string_view id) {
    std::string key = KEY_LEVEL;
    key += id;
    return GetData(key);
}

void DATA::Set_Level(int id) {
    SetData(Key(KEY_LEVEL, id), 1);
}

int32_t DATA::Get_Level_Selected() {
    return GetData(KEY_LEVEL_SELECTED);
}

void DATA::Set_Level_Selected(int id) {
    SetData(KEY_LEVEL_SELECTED, id);
}

int32_t DATA::Get_Level_Star(int id) {
    return GetData(Key(KEY_LEVEL_STAR, id));
}

int32_t DATA::Get_Item(int id) {
    return GetData(Key(KEY_ITEM, id));
}

void DATA::Set_Item(int id) {
    SetData(Key(KEY_ITEM, id), 1);
}

int32_t DATA::Get_Item_Selected() {
    return GetData(KEY_ITEM_SELECTED);
}

void DATA::Set_Item_Selected(int id) {
    SetData(KEY_ITEM_SELECTED, id);
}

// [SECTION] Rate prompt

bool DATA::CheckAutoShowRate() {
    countRate = Sum(countRate, 1);
    bool due = false;
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool began = store.Begin();
    zuv::Result<int32_t> stored = ReadData(KEY_TARGETSHOWRATE);
    if (!stored.ok()) {  // unknown target: never a prompt on every return
        if (began) store.Rollback();
        return false;
    }
    int32_t target = *stored;
    if (countRate >= target) {
        countRate = 0;
        SetData(KEY_TARGETSHOWRATE, Sum(target, 1));  // each prompt waits one return longer
        due = true;
    }
    SetData(KEY_COUNTSHOWRATE, countRate);
    CommitChange(began, "the rate prompt's counter could not be saved");
    return due;
}

int32_t DATA::Get_TargetShowRate() {
    return GetData(KEY_TARGETSHOWRATE);
}

int32_t DATA::Get_CountShowRate() {
    return GetData(KEY_COUNTSHOWRATE);
}

void DATA::Set_TargetShowRate(int iData) {
    SetData(KEY_TARGETSHOWRATE, iData);
}

void DATA::Get_CountShowRate(int iData) {
    SetData(KEY_COUNTSHOWRATE, iData);
}

// [SECTION] Runs and diamonds

// The payout, the level's best stars and the star total land together or not at all: a kill
// between them would leave the total short of the sum of the best stars for good.
// The values are read inside the transaction, which holds the store's write lock: nothing can
// change them between the read and the write.
void DATA::SetDataEndGame(int idLevel, int iDiamondPlus, int iStar) {
    std::string starKey = Key(KEY_LEVEL_STAR, idLevel);
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool began = store.Begin();
    zuv::Result<int32_t> balance = ReadData(KEY_DIAMOND);
    zuv::Result<int32_t> old = ReadData(starKey);
    zuv::Result<int32_t> total = ReadData(KEY_STAR);
    if (!balance.ok() || !old.ok() || !total.ok()) {
        if (began) store.Rollback();
        WarnUnsaved("the run's result could not be booked: the progress store cannot be read");
        return;
    }
    // The results panel counts up from here to the booked balance.
    ShowNumber(txtDiamondEnd, *balance);
    SetData(KEY_DIAMOND, Sum(*balance, iDiamondPlus));
    if (*old < iStar) {
        SetData(starKey, iStar);
        SetData(KEY_STAR, Sum(*total, int64_t{iStar} - *old));
    }
    CommitChange(began, "the run's result could not be saved");  // kept in memory, the store tries again
}

bool DATA::CommitChange(bool began, const char* why) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    if (!began) return false;  // each write has already said whether it landed
    if (store.Commit()) return true;
    store.Rollback();
    WarnUnsaved(why);
    return false;
}

const InfoDataLevel* DATA::FindLevel(int id) {
    if (const InfoDataLevel* designer = LevelSource::DesignerRecord(id)) return designer;
    if (id >= 1 && static_cast<size_t>(id) <= listLevels.size() &&
        listLevels[static_cast<size_t>(id - 1)].id == id)
        return &listLevels[static_cast<size_t>(id - 1)];
    for (const InfoDataLevel& song : listMySongs)
        if (song.id == id) return &song;
    return nullptr;
}

bool DATA::ForgetLevel(int id) {
    std::string starKey = Key(KEY_LEVEL_STAR, id);
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool inTransaction = store.Begin();
    zuv::Result<int32_t> stars = ReadData(starKey);
    zuv::Result<int32_t> total = ReadData(KEY_STAR);
    zuv::Result<int32_t> selected = ReadData(KEY_LEVEL_SELECTED);
    if (!stars.ok() || !total.ok() || !selected.ok()) {
        if (inTransaction) store.Rollback();
        WarnUnsaved("the song's progress could not be removed: the progress store cannot be read");
        return false;
    }
    bool ok = true;
    if (*stars > 0) ok = SetData(KEY_STAR, std::max(0, Sum(*total, -int64_t{*stars}))) && ok;
    if (*selected == id) ok = SetData(KEY_LEVEL_SELECTED, 1) && ok;
    ok = DeleteData(starKey) && ok;
    ok = DeleteData(Key(KEY_LEVEL, id)) && ok;
    if (!inTransaction) return ok;
    if (ok && store.Commit()) return true;
    store.Rollback();
    return false;
}

bool DATA::DeleteData(std::string_view key) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    if (!store.HasKey(key)) return true;
    bool deleted = store.Delete(key);
    if (!deleted) WarnUnsaved("a change could not be saved");
    if (zuv::Trace::On()) {
        zuv::Trace::Fields event = {{"key", key}, {"value", 0}, {"deleted", true}};
        if (!deleted) event.push_back({"ok", false});
        zuv::Trace::Emit("store", event);
    }
    return deleted;
}

// A value that cannot be read leaves its label as it was: the last value read, never a 0 the
// store does not hold.
void DATA::GetDiamondMenu() {
    if (zuv::Result<int32_t> stars = ReadData(KEY_STAR); stars.ok()) ShowNumber(txtStarMenu, *stars);
    GetDiamond(txtDiamondMenu);
}

void DATA::GetDiamondWin() {
    GetDiamond(txtDiamondWin);
}

void DATA::GetDiamondEnd() {
    GetDiamond(txtDiamondEnd);
}

void DATA::GetDiamond(zuv::ObjectRef<zuv::Text>& label) {
    if (zuv::Result<int32_t> balance = ReadData(KEY_DIAMOND); balance.ok()) ShowNumber(label, *balance);
}

void DATA::UpDiamondMenu(int iPlus) {
    AddDiamond(txtDiamondMenu, iPlus);
}

void DATA::UpDiamondWin(int iPlus) {
    AddDiamond(txtDiamondWin, iPlus);
}

void DATA::UpDiamondEnd(int iPlus) {
    AddDiamond(txtDiamondEnd, iPlus);
}

// A write the disk refuses is kept in memory and written later, so the session counts it: the
// label shows the new balance either way, and the player has been told it may not last.
void DATA::AddDiamond(zuv::ObjectRef<zuv::Text>& label, int iPlus) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool began = store.Begin();
    zuv::Result<int32_t> stored = ReadData(KEY_DIAMOND);
    if (!stored.ok()) {
        if (began) store.Rollback();
        WarnUnsaved("diamonds could not be added: the progress store cannot be read");
        return;
    }
    int32_t now = Sum(*stored, iPlus);
    SetData(KEY_DIAMOND, now);
    CommitChange(began, "diamonds could not be saved");
    CountTo(label, now);
}

bool DATA::isCheckDiamondLevel(int price) {
    std::optional<int32_t> now = Pay(price);
    if (!now) return false;
    CommitChange(true, "a purchase could not be saved");
    CountTo(txtDiamondMenu, *now);
    return true;
}

// Begins the purchase's transaction and debits the price in it: the balance after it, or empty
// (and no transaction) when the balance is short or unknown.
std::optional<int32_t> DATA::Pay(int price) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    if (!store.Begin()) return std::nullopt;  // a store that cannot be opened sells nothing
    zuv::Result<int32_t> stored = ReadData(KEY_DIAMOND);
    if (!stored.ok() || *stored < price) {  // an unknown balance buys nothing
        store.Rollback();
        return std::nullopt;
    }
    int32_t now = Sum(*stored, -int64_t{price});
    SetData(KEY_DIAMOND, now);
    return now;
}

bool DATA::BuyLevel(int id, int price) {
    std::optional<int32_t> now = Pay(price);
    if (!now) return false;
    SetData(Key(KEY_LEVEL, id), 1);
    SetData(KEY_LEVEL_SELECTED, id);
    CommitChange(true, "a purchase could not be saved");
    CountTo(txtDiamondMenu, *now);
    return true;
}

void DATA::UnlockLevel(int id) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool began = store.Begin();
    SetData(Key(KEY_LEVEL, id), 1);
    SetData(KEY_LEVEL_SELECTED, id);
    CommitChange(began, "an unlock could not be saved");
}

void DATA::UnlockItem(int id) {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool began = store.Begin();
    SetData(KEY_ITEM_SELECTED, id);
    SetData(Key(KEY_ITEM, id), 1);
    CommitChange(began, "an unlock could not be saved");
}

// [SECTION] Developer reset

void DATA::TEST() {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool inTransaction = store.Begin();
    store.DeleteAll();
    for (int id = 1; id <= 300; ++id) {
        SetData(Key(KEY_LEVEL, id), 1);
        SetData(Key(KEY_LEVEL_STAR, id), 3);
    }
    SetData(KEY_DIAMOND, 3000);
    SetData(KEY_TARGETSHOWRATE, 1);
    SetData(KEY_LEVEL_SELECTED, 1);
    SetData(Key(KEY_ITEM, 0), 1);
    SetData(KEY_ITEM_SELECTED, 0);
    // No data version is written, so the next start of the app wipes all of this again.
    if (inTransaction && !store.Commit()) store.Rollback();
}

// [SECTION] Catalogue

void DATA::getJsonDataLevel() {
    zuv::Result<zuv::Json> parsed = zuv::Json::Parse(strData);
    if (!parsed.ok()) {
        zuv::Log::Line("Level catalogue is not valid JSON: " + parsed.error().message);
        return;
    }
    const zuv::Json& root = parsed.value();
    if (!root.IsObject() || !root.Has("Level")) {
        zuv::Log::Line("Level catalogue has no \"Level\" list");
        return;
    }
    std::vector<zuv::Json> entries = root.GetArray("Level");
    if (entries.empty()) {
        zuv::Log::Line("Level catalogue: \"Level\" is empty or not a list");
        return;
    }
    listLevels.reserve(listLevels.size() + entries.size());
    for (const zuv::Json& entry : entries) {
        listLevels.emplace_back(entry.GetInt("id"), entry.GetString("name"), entry.GetString("singer"),
                                entry.GetInt("speed"), entry.GetInt("type"), entry.GetInt("price"),
                                entry.GetBool("ishot"));
    }
}

// [SECTION] Store access

int32_t DATA::GetData(std::string_view key) {
    return zuv::KeyValueStore::Instance().GetInt(key);
}

zuv::Result<int32_t> DATA::ReadData(std::string_view key) {
    zuv::Result<std::optional<int32_t>> value = zuv::KeyValueStore::Instance().Read(key);
    if (!value.ok()) return value.error();
    return value->value_or(0);
}

// Once a session: the player hears that progress is not being kept, not at every write.
void DATA::WarnUnsaved(const std::string& why) {
    zuv::Log::Line("Progress: " + why);
    if (progressUnsaved) return;
    progressUnsaved = true;
    zuv::Trace::Emit("notice", {{"text", "Progress cannot be saved"}, {"why", why}});
}

std::string DATA::UnsavedText() {
    const char* lead = "The game goes on, but what you earn now may be\nlost when it closes. ";
    switch (zuv::KeyValueStore::Instance().LastTrouble()) {
        case zuv::KeyValueStore::Trouble::InUse:
            return std::string(lead) + "Another program is using\nthe progress file: close it.";
        case zuv::KeyValueStore::Trouble::NotWritable:
            return std::string(lead) + "The game's data folder\ncannot be written to.";
        case zuv::KeyValueStore::Trouble::Refused:
            return std::string(lead) + "The device refuses to save it.";
        case zuv::KeyValueStore::Trouble::DiskFull:
        case zuv::KeyValueStore::Trouble::None:
            break;
    }
    return std::string(lead) + "Free some space on the device.";
}

// The player hears that the store was damaged, what was kept of it and where the damaged copy is,
// instead of finding a balance of 0.
void DATA::WarnDamaged() {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    const std::string& copy = store.DamagedCopy();
    int kept = store.SalvagedRows();
    std::string what =
        kept > 0 ? "What could still be read of it was kept." : "Nothing could be read from it.";
    damageNotice = "The progress file was damaged. " + what + "\nThe damaged copy is kept as\n" + copy;
    zuv::Log::Line("Progress: the store was damaged; " + std::to_string(kept) +
                   " values kept, the damaged copy is " + copy);
    zuv::Trace::Emit("notice", {{"text", "Progress file was damaged"}, {"kept", kept}, {"copy", copy}});
}

bool DATA::SetData(std::string_view key, int32_t i) {
    bool written = zuv::KeyValueStore::Instance().SetInt(key, i);
    if (!written) WarnUnsaved("a change could not be saved");
    if (zuv::Trace::On()) {
        zuv::Trace::Fields event = {{"key", key}, {"value", i}};
        if (!written) event.push_back({"ok", false});  // the store refused it; the log says why
        zuv::Trace::Emit("store", event);
    }
    return written;
}

std::string DATA::Key(std::string_view prefix, int id) {
    std::string key(prefix);
    key += std::to_string(id);
    return key;
}

void DATA::ShowNumber(zuv::ObjectRef<zuv::Text>& label, int32_t value) {
    if (zuv::Text* text = label.get()) {
        text->SetText(std::to_string(value));
        TraceLabel(*text, value);
    }
}

void DATA::CountTo(zuv::ObjectRef<zuv::Text>& label, int32_t value) {
    if (zuv::Text* text = label.get()) {
        zuv::Tween::Text(*text, std::to_string(value), kCountSeconds);
        TraceLabel(*text, value);
    }
}

// What a totals label shows (or counts up to), so a scripted run can check what the player sees.
void DATA::TraceLabel(const zuv::Text& text, int32_t value) {
    if (zuv::Trace::On()) zuv::Trace::Emit("label", {{"name", text.gameObject()->name()}, {"value", value}});
}
