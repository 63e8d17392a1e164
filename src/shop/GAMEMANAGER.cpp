#include "shop/GAMEMANAGER.h"

#include "audio/SFX.h"
#include "platform/core/Log.h"
#include "platform/io/Links.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"

GAMEMANAGER* GAMEMANAGER::instance = nullptr;

namespace {
constexpr std::string_view kStoreLink = "market://details?id=";
constexpr std::string_view kStoreWeb = "https://play.google.com/store/apps/details?id=";
}  // namespace

void GAMEMANAGER::Awake() {
    if (!instance) instance = this;
}

void GAMEMANAGER::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// [SECTION] Links

void GAMEMANAGER::RateUs() {
    SFX::instance->Sound_Click();
    // Without a store app the store link would do nothing: the store's web page for the same
    // package id opens instead, so the button always leads somewhere.
    std::string web = StoreWebPage(urlRate);
    OpenLink(zuv::Links::HandlesStoreLinks() || web.empty() ? urlRate : web, "rating page");
}

void GAMEMANAGER::Policy() {
    SFX::instance->Sound_Click();
    OpenLink(urlPrivacy, "privacy policy");
}

std::string GAMEMANAGER::StoreWebPage(std::string_view storeLink) {
    if (!storeLink.starts_with(kStoreLink) || storeLink.size() == kStoreLink.size()) return {};
    std::string web(kStoreWeb);
    web += storeLink.substr(kStoreLink.size());
    return web;
}

bool GAMEMANAGER::OpenLink(const std::string& url, const char* what) {
    // The link opener refuses anything but https: pages and the store link, and logs why.
    if (!zuv::Links::Open(url)) {
        zuv::Log::Line(std::string("GAMEMANAGER: the ") + what + " link was not opened; check its setting");
        return false;
    }
    zuv::Trace::Emit("link", {{"url", url}});
    return true;
}

// [SECTION] Credits

void GAMEMANAGER::setCredit(zuv::Text* txtCredit) {
    if (!txtCredit) return;
    std::string text = "Exploring <color=\"green\"> ";
    text += nameStudio_Setting;
    text += "</color> design collaboration\nwith <color=\"green\"> ";
    text += nameMusicSource_Setting;
    text += "</color> music content!";
    txtCredit->SetText(text);
}

// [SECTION] Connection-failure notices

void GAMEMANAGER::Auto_ConnectFail_Menu_Show() {
    ShowPanel(CONNECTFAIL_MENU, true);
}

void GAMEMANAGER::Auto_ConnectFail_Play_Show() {
    ShowPanel(CONNECTFAIL_PLAY, true);
}

void GAMEMANAGER::Button_ConnectFail_Menu_Hide() {
    SFX::instance->Sound_Click();
    ShowPanel(CONNECTFAIL_MENU, false);
}

void GAMEMANAGER::Button_ConnectFail_Play_Hide() {
    SFX::instance->Sound_Click();
    ShowPanel(CONNECTFAIL_PLAY, false);
}

// [SECTION] The progress notice

// The store may fail before the notice is built, or during a run while the menu is hidden: the
// notice is shown on the first frame after the failure that it exists, once a session. A store
// found damaged at the start is told first, on the same panel; the other notice waits until the
// player has closed it.
void GAMEMANAGER::Update() {
    zuv::GameObject* panel = NOTSAVED.get();
    if (!panel || panel->activeSelf()) return;
    if (!damageShown && !DATA::damageNotice.empty()) {
        damageShown = true;
        ShowNotice("Progress file was damaged", DATA::damageNotice);
        return;
    }
    if (notSavedShown || !DATA::progressUnsaved) return;
    notSavedShown = true;
    ShowNotice("Progress cannot be saved", DATA::UnsavedText());
}

// The texts are set once, as the notice opens.
void GAMEMANAGER::ShowNotice(const std::string& title, const std::string& message) {
    zuv::GameObject* panel = NOTSAVED.get();
    if (zuv::GameObject* o = panel->Find("Box/Title"))
        if (zuv::Text* text = o->GetComponent<zuv::Text>()) text->SetText(title);
    if (zuv::GameObject* o = panel->Find("Box/Message"))
        if (zuv::Text* text = o->GetComponent<zuv::Text>()) text->SetText(message);
    ShowPanel(NOTSAVED, true);
}

void GAMEMANAGER::Button_NotSaved_Hide() {
    if (SFX::instance) SFX::instance->Sound_Click();
    ShowPanel(NOTSAVED, false);
}

void GAMEMANAGER::ShowPanel(const zuv::ObjectRef<zuv::GameObject>& panel, bool shown) {
    zuv::GameObject* o = panel.get();
    if (!o || o->activeSelf() == shown) return;  // showing a shown notice changes nothing
    o->SetActive(shown);
    zuv::Trace::Emit("panel", {{"name", o->name()}, {"open", shown}});
}
