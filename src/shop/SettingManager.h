// The settings panel: the music and effects switches with their status images, and the credits.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class SettingManager : public zuv::Component {
public:
    static SettingManager* instance;             // the live panel
    zuv::ObjectRef<zuv::Image> StatusMusic;      // status image of the music switch
    zuv::ObjectRef<zuv::Image> StatusSFX;        // status image of the effects switch
    zuv::ObjectRef<zuv::RectTransform> MENU;     // a menu panel; nothing uses it
    zuv::ObjectRef<zuv::RectTransform> SHOPIAP;  // a shop panel; nothing uses it
    zuv::ObjectRef<zuv::GameObject> CREDIT;      // the credits panel
    zuv::ObjectRef<zuv::GameObject> ADS;         // an advertising object; nothing uses it
    std::string Status_On;                       // art of a switch that is on
    std::string Status_Off;                      // art of a switch that is off
    zuv::ObjectRef<zuv::Text> ContentCredit;     // the credits panel's text
    zuv::ObjectRef<zuv::RectTransform> myRect;   // the panel's own rectangle; nothing uses it

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ButtonMusic();
    void ButtonSFX();
    void ButtonCreadit();
    void ButtonCreditHide();
    void LoadSetting();
    void SetMusicSFX(bool isOn, zuv::Image* Status);

private:
    void ShowCredit(bool shown);
};
