/*
 * Registers the first store to wake as the shared one and turns the catalogue text into level
 * records.
 */
#include "progress/DATA.h"
#include "platform/Json.h"
DATA* DATA::instance = nullptr;
std::string DATA::strData;
std::vector<InfoDataLevel> DATA::listLevels;
void DATA::Awake() {
    if (!instance) instance = this;
}
DATA::~DATA() {
    if (instance == this) instance = nullptr;
}
// Appends without clearing, so a second call on the same text lists each level twice; text that
// does not parse adds nothing.
void DATA::getJsonDataLevel() {
    auto doc = zuv::Json::Parse(strData);
    if (!doc) return;
    for (const zuv::Json& r : doc->GetArray("Level"))
        listLevels.emplace_back(r.GetInt("id"), r.GetString("name"), r.GetString("singer"), r.GetInt("speed"),
                                r.GetInt("type"), r.GetInt("price"), r.GetBool("ishot"));
}
