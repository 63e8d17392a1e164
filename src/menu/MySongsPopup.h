// The add-a-song popup of the menu: a field for the song file's path (typed or pasted), the
// difficulty, add and close, and a message line. A file dropped on the menu's window is added at
// once, popup open or not. The menu runs the import itself, behind its overlay.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class MySongsPopup : public zuv::Component {
public:
    static MySongsPopup* instance;
    zuv::ObjectRef<zuv::GameObject> MYSONGS;                // the popup
    zuv::ObjectRef<zuv::Text> txtSongPath;                  // the field
    zuv::ObjectRef<zuv::Text> txtMySongsStatus;             // the message line
    std::vector<zuv::ObjectRef<zuv::Image>> lstDifficulty;  // easy, normal, hard button backgrounds
    std::string songPath;                                   // what the field holds
    std::string difficulty = "normal";

    void Awake() override;
    void Update() override;
    ~MySongsPopup() override;

    void ButtonMySongs_Click();
    void ButtonXMySongs_Click();
    void ButtonImport_Click();
    void ButtonEasy_Click();
    void ButtonNormal_Click();
    void ButtonHard_Click();

    void Show(bool open);
    void SetStatus(const std::string& text);

private:
    void TakeTyping();
    void SelectDifficulty(const std::string& which);
    void ShowSongPath();
};
