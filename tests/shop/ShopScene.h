// The shop's and the settings' part of the menu as the game builds it: the progress store, music
// and effects managers, the links and notices manager, a menu canvas with the shop tab and the
// settings tab (both hidden until opened), and a gameplay canvas with its notice. The store file
// lives in a scratch folder and outlives relaunches; the trace and the log are heard.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/io/KeyValueStore.h"
#include "platform/io/Links.h"
#include "platform/io/Resources.h"
#include "platform/io/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasTree.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "progress/DATA.h"
#include "scene/RunManagers.h"
#include "scene/SettingsPanels.h"
#include "scene/ShopPanels.h"
#include "scene/UiParts.h"
#include "shop/GAMEMANAGER.h"
#include "shop/InfoShop.h"
#include "shop/SettingManager.h"
#include "shop/ShopManager.h"
#include "support/TestSupport.h"

class ShopScene : public testing::Test {
protected:
    void SetUp() override {
        traceId = zuv::Trace::AddListener([this](const zuv::Trace::Event& e) { events.push_back(e); });
        zuv::Links::SetHeadless(true);
        zuv::Links::SetStoreLinksHandled(false);
        zuv::Links::ClearOpened();
        Launch();
    }

    void TearDown() override {
        zuv::Trace::RemoveListener(traceId);
        zuv::Engine::Get().Reset();
        zuv::Engine::Get().advanceAudio = nullptr;
        zuv::Links::ClearOpened();
    }

    // What a start of the app does: a new engine, the store opened again, every switch on, the
    // managers and panels built and woken.
    void Launch() {
        zuv::Headless::Install();
        zuv::Resources::SetContentRoots({ZUV_BINARY_DIR "/content", ZUV_SOURCE_DIR "/content"});
        zuv::KeyValueStore::OpenAt(dir.File("progress.db"));
        MUSIC::isOnMusic = true;
        SFX::isOnAudio = false;
        zuv::GameObject* managers = scene::BuildRunManagers(true);
        manager = scene::BuildGameManager(managers);
        canvas = zuv::GameObject::Create("MenuCanvas");
        canvas->AddComponent<zuv::Canvas>();
        shopTab = scene::ui::Element(canvas, "ShopTab", {0, -40}, {1080, 1500});
        shopTab->SetActive(false);
        shop = scene::BuildShopPanel(shopTab);
        settingsTab = scene::ui::Element(canvas, "SettingTab", {0, -40}, {1080, 1500});
        settingsTab->SetActive(false);
        settings = scene::BuildSettingsPanel(settingsTab, canvas);
        scene::BuildConnectFailMenu(canvas, manager);
        playCanvas = zuv::GameObject::Create("PlayCanvas");
        playCanvas->AddComponent<zuv::Canvas>()->sortingOrder = 5;
        scene::BuildConnectFailPlay(playCanvas, manager);
        zuv::Headless::Frame();
        events.clear();
    }

    void OpenTab(zuv::GameObject* tab) {
        shopTab->SetActive(tab == shopTab);
        settingsTab->SetActive(tab == settingsTab);
        zuv::Headless::Frame();
    }

    // The object whose path from a root ends with `path` ("Ball_2/ButtonSelect"); null if none.
    static zuv::GameObject* Find(std::string_view path) {
        for (zuv::Transform* root : zuv::Engine::Get().roots())
            if (zuv::GameObject* found = FindUnder(root->gameObject(), path)) return found;
        return nullptr;
    }

    // Presses and releases the pointer on the centre of the button at `path`, as a player would:
    // the press fails to fire if the button is hidden or covered.
    static void Press(std::string_view path) {
        zuv::GameObject* target = Find(path);
        ASSERT_NE(target, nullptr) << path;
        std::vector<zuv::UiNode> nodes;
        zuv::CanvasTree::Build(nodes);
        for (const zuv::UiNode& node : nodes) {
            if (node.object != target) continue;
            zuv::Vector2 c[4];
            zuv::CanvasTree::Corners(node, c);
            zuv::Vector2 centre{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
            zuv::Headless::Pointer(zuv::Headless::Phase::Down, centre);
            zuv::Headless::Frame();
            zuv::Headless::Pointer(zuv::Headless::Phase::Up, centre);
            zuv::Headless::Frame();
            return;
        }
        ADD_FAILURE() << path << " is not on screen";
    }

    static bool Shown(std::string_view path) {
        zuv::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }

    InfoShop& Entry(int id) { return *shop->lstShopBall[static_cast<size_t>(id)]; }

    // Each entry's state as the player sees it: 'U' in use, 'O' owned, 'L' locked, '?' anything else.
    std::string States() {
        std::string states;
        for (const auto& ref : shop->lstShopBall) {
            InfoShop& e = *ref;
            bool equip = e.ButtonEquip && e.ButtonEquip->activeSelf();
            bool select = e.ButtonSelect && e.ButtonSelect->activeSelf();
            bool ads = e.ButtonAds && e.ButtonAds->activeSelf() && !e.ButtonAds->isDestroyed();
            states += equip && !select && !ads ? 'U' : !equip && select && !ads ? 'O' : !equip && !select && ads ? 'L' : '?';
        }
        return states;
    }

    static zuv::KeyValueStore& Store() { return zuv::KeyValueStore::Instance(); }

    // The trace events named `ev`, in order.
    std::vector<zuv::Trace::Event> Events(std::string_view ev) const {
        std::vector<zuv::Trace::Event> found;
        for (const auto& e : events)
            if (e["ev"] == ev) found.push_back(e);
        return found;
    }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const auto& e : Events("sound")) names.push_back(e["name"]);
        return names;
    }

    zuv::test::TempDir dir;
    std::vector<zuv::Trace::Event> events;
    GAMEMANAGER* manager = nullptr;
    ShopManager* shop = nullptr;
    SettingManager* settings = nullptr;
    zuv::GameObject* canvas = nullptr;
    zuv::GameObject* playCanvas = nullptr;
    zuv::GameObject* shopTab = nullptr;
    zuv::GameObject* settingsTab = nullptr;

private:
    static zuv::GameObject* FindUnder(zuv::GameObject* object, std::string_view path) {
        if (object->isDestroyed()) return nullptr;
        std::string full = object->name();
        for (zuv::Transform* p = object->transform().parent(); p; p = p->parent()) full = p->gameObject()->name() + "/" + full;
        if (full.ends_with(path) && (full.size() == path.size() || full[full.size() - path.size() - 1] == '/')) return object;
        for (int i = 0; i < object->transform().childCount(); ++i)
            if (zuv::GameObject* found = FindUnder(object->transform().GetChild(i)->gameObject(), path)) return found;
        return nullptr;
    }

    int traceId = 0;
};
