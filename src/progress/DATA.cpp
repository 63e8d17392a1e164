#include "progress/DATA.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/io/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"
#include "platform/io/Trace.h"

DATA* DATA::instance = nullptr;
std::string DATA::strData;
std::vector<InfoDataLevel> DATA::listLevels;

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
    // A fresh install reads version 0; any other version than ours starts the progress over.
    if (GetData(KEY_OPENGAME) != VERSION) ResetProgress();
    if (GetData(KEY_VERRATE) != verRate) {
        SetData(KEY_TARGETSHOWRATE, 3);
        SetData(KEY_VERRATE, verRate);
    }
}

void DATA::Start() {
    countRate = GetData(KEY_COUNTSHOWRATE);
}

void DATA::ResetProgress() {
    zuv::KeyValueStore::Instance().DeleteAll();
    SetData(Key(KEY_LEVEL, 1), 1);
    SetData(Key(KEY_LEVEL, 2), 1);
    SetData(Key(KEY_LEVEL, 3), 1);
    SetData(KEY_VERRATE, 3);
    SetData(KEY_LEVEL_SELECTED, 1);
    SetData(Key(KEY_ITEM, 0), 1);
    SetData(KEY_ITEM_SELECTED, 0);
    // Written last: a reset cut short by a crash is redone at the next start.
    SetData(KEY_OPENGAME, VERSION);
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
    int32_t target = GetData(KEY_TARGETSHOWRATE);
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

void DATA::SetDataEndGame(int idLevel, int iDiamondPlus, int iStar) {
    int32_t balance = GetData(KEY_DIAMOND);
    // The results panel counts up from here to the booked balance.
    ShowNumber(txtDiamondEnd, balance);
    SetData(KEY_DIAMOND, Sum(balance, iDiamondPlus));

    std::string starKey = Key(KEY_LEVEL_STAR, idLevel);
    int32_t old = GetData(starKey);
    if (old >= iStar) return;
    SetData(starKey, iStar);
    SetData(KEY_STAR, Sum(GetData(KEY_STAR), int64_t{iStar} - old));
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
    int32_t balance = GetData(KEY_DIAMOND);
    int32_t now = Sum(balance, iPlus);
    // When the disk refuses the write, the label keeps showing what the store holds.
    CountTo(label, SetData(KEY_DIAMOND, now) ? now : balance);
}

bool DATA::isCheckDiamondLevel(int price) {
    int32_t balance = GetData(KEY_DIAMOND);
    if (balance < price) return false;
    int32_t now = Sum(balance, -int64_t{price});
    // A payment the store did not keep buys nothing.
    if (!SetData(KEY_DIAMOND, now)) return false;
    CountTo(txtDiamondMenu, now);
    return true;
}

// [SECTION] Developer reset

void DATA::TEST() {
    zuv::KeyValueStore::Instance().DeleteAll();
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

bool DATA::SetData(std::string_view key, int32_t i) {
    bool written = zuv::KeyValueStore::Instance().SetInt(key, i);
    if (zuv::Trace::On()) {
        zuv::Trace::Event event = {{"key", key}, {"value", i}};
        if (!written) event["ok"] = false;  // the store refused it; the log says why
        zuv::Trace::Emit("store", std::move(event));
    }
    return written;
}

std::string DATA::Key(std::string_view prefix, int id) {
    std::string key(prefix);
    key += std::to_string(id);
    return key;
}

void DATA::ShowNumber(zuv::ObjectRef<zuv::Text>& label, int32_t value) {
    if (zuv::Text* text = label.get()) text->SetText(std::to_string(value));
}

void DATA::CountTo(zuv::ObjectRef<zuv::Text>& label, int32_t value) {
    if (zuv::Text* text = label.get()) zuv::Tween::Text(*text, std::to_string(value), kCountSeconds);
}
