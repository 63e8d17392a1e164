// The progress store (build scaffolding; see src/standin/README.md).
#pragma once
#include <string>
#include <vector>
#include "platform/Component.h"
#include "progress/InfoDataLevel.h"
class DATA : public zuv::Component {
public:
    static DATA* instance;
    // Has to hold the catalogue's JSON before getJsonDataLevel runs, since that call takes no
    // argument and parses this.
    static std::string strData;
    static std::vector<InfoDataLevel> listLevels;
    void Awake() override;
    ~DATA() override;
    static void getJsonDataLevel();
    void Set_Level_Selected(int id) { selected = id; }
    int Get_Level_Selected() const { return selected; }
    int Get_Item_Selected() const { return 0; }
private:
    // Level 1 counts as selected until Set_Level_Selected stores another id, which it does
    // unchecked.
    int selected = 1;
};
