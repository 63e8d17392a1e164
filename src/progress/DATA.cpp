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
    // A fresh install reads version 0; any other version than ours starts the progress over, after
    // a copy of it is kept (a newer version's progress survives a downgrade that way). A version
    // that could not be read wipes nothing; only a store that cannot be opened at all starts the
    // session from the first-run defaults, kept in memory.
    zuv::Result<int32_t> version = ReadData(KEY_OPENGAME);
    if (!version.ok()) {
        if (!store.IsOpen()) {
            ResetProgress();
            WarnUnsaved("the progress store cannot be opened");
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

void DATA::ResetProgress() {
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool inTransaction = store.Begin();
    store.DeleteAll();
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
    zuv::Result<int32_t> stored = ReadData(KEY_TARGETSHOWRATE);
    if (!stored.ok()) return false;  // unknown target: never a prompt on every return
    int32_t target = *stored;
    if (countRate >= target) {
        countRate = 0;
        SetData(KEY_TARGETSHOWRATE, Sum(target, 1));  // each prompt waits one return longer
        due = true;
    }
    SetData(KEY_COUNTSHOWRATE, countRate);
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
void DATA::SetDataEndGame(int idLevel, int iDiamondPlus, int iStar) {
    std::string starKey = Key(KEY_LEVEL_STAR, idLevel);
    zuv::Result<int32_t> balance = ReadData(KEY_DIAMOND);
    zuv::Result<int32_t> old = ReadData(starKey);
    zuv::Result<int32_t> total = ReadData(KEY_STAR);
    if (!balance.ok() || !old.ok() || !total.ok()) {
        WarnUnsaved("the run's result could not be booked: the progress store cannot be read");
        return;
    }
    // The results panel counts up from here to the booked balance.
    ShowNumber(txtDiamondEnd, *balance);
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool inTransaction = store.Begin();
    SetData(KEY_DIAMOND, Sum(*balance, iDiamondPlus));
    if (*old < iStar) {
        SetData(starKey, iStar);
        SetData(KEY_STAR, Sum(*total, int64_t{iStar} - *old));
    }
    if (inTransaction && !store.Commit()) {
        store.Rollback();
        WarnUnsaved("the run's result could not be saved");  // kept in memory, the store tries again
    }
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
    zuv::Result<int32_t> stars = ReadData(starKey);
    zuv::Result<int32_t> total = ReadData(KEY_STAR);
    zuv::Result<int32_t> selected = ReadData(KEY_LEVEL_SELECTED);
    if (!stars.ok() || !total.ok() || !selected.ok()) {
        WarnUnsaved("the song's progress could not be removed: the progress store cannot be read");
        return false;
    }
    zuv::KeyValueStore& store = zuv::KeyValueStore::Instance();
    bool inTransaction = store.Begin();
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

void DATA::GetDiamondMenu() {
    ShowNumber(txtStarMenu, GetData(KEY_STAR));
    ShowNumber(txtDiamondMenu, GetData(KEY_DIAMOND));
}

void DATA::GetDiamondWin() {
    ShowNumber(txtDiamondWin, GetData(KEY_DIAMOND));
}

void DATA::GetDiamondEnd() {
    ShowNumber(txtDiamondEnd, GetData(KEY_DIAMOND));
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

void DATA::AddDiamond(zuv::ObjectRef<zuv::Text>& label, int iPlus) {
    zuv::Result<int32_t> stored = ReadData(KEY_DIAMOND);
    if (!stored.ok()) {
        WarnUnsaved("diamonds could not be added: the progress store cannot be read");
        return;
    }
    int32_t balance = *stored;
    int32_t now = Sum(balance, iPlus);
    // When the disk refuses the write, the label keeps showing what the store holds.
    CountTo(label, SetData(KEY_DIAMOND, now) ? now : balance);
}

bool DATA::isCheckDiamondLevel(int price) {
    zuv::Result<int32_t> stored = ReadData(KEY_DIAMOND);
    if (!stored.ok()) return false;  // an unknown balance buys nothing
    int32_t balance = *stored;
    if (balance < price) return false;
    int32_t now = Sum(balance, -int64_t{price});
    // A payment the store did not keep buys nothing.
    if (!SetData(KEY_DIAMOND, now)) return false;
    CountTo(txtDiamondMenu, now);
    return true;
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
