// The links and notices manager: opens the store's rating page and the privacy-policy page,
// writes the credits text, and shows and hides the two connection-failure notices and, once a
// session, the notice that progress cannot be saved.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/Text.h"

class GAMEMANAGER : public zuv::Component {
public:
    static GAMEMANAGER* instance;                                       // the live manager
    std::string urlRate = "market://details?id=com.tarven.zuvstepper";  // this app's page in the store
    std::string urlPrivacy;                            // privacy policy; set from the settings
    std::string nameStudio_Setting = "TARVEN";         // studio shown in the credits
    std::string nameMusicSource_Setting = "ZUV";       // music source shown in the credits
    zuv::ObjectRef<zuv::GameObject> CONNECTFAIL_MENU;  // the menu's connection-failure notice
    zuv::ObjectRef<zuv::GameObject> CONNECTFAIL_PLAY;  // the gameplay screen's notice
    zuv::ObjectRef<zuv::GameObject> NOTSAVED;          // "Progress cannot be saved"

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void RateUs();
    void Policy();
    void setCredit(zuv::Text* txtCredit);
    void Auto_ConnectFail_Menu_Show();
    void Auto_ConnectFail_Play_Show();
    void Button_ConnectFail_Menu_Hide();
    void Button_ConnectFail_Play_Hide();
    void Button_NotSaved_Hide();

    // The store's web page for the package id of a store link ("market://details?id=ID"): what a
    // desktop without a store app opens instead. Empty when the link carries no id.
    static std::string StoreWebPage(std::string_view storeLink);

private:
    static bool OpenLink(const std::string& url, const char* what);
    static void ShowPanel(const zuv::ObjectRef<zuv::GameObject>& panel, bool shown);
    void ShowNotice(const std::string& title, const std::string& message);

    bool notSavedShown = false;
    bool damageShown = false;
};
