// A headless canvas with helpers to build elements and press the pointer in canvas units (the
// headless screen is 1080 x 1920 pixels, so pixels and canvas units agree).
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"

namespace zuv::test {

struct UiFixture : testing::Test {
    GameObject* canvas = nullptr;

    void SetUp() override {
        Headless::Install();
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { Engine::Get().Reset(); }  // nothing outlives the test

    static GameObject* Element(const char* name, GameObject* parent, Vector2 position, Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* rect = go->AddComponent<RectTransform>();
        rect->size = size;
        go->transform().SetLocalPosition({position.x, position.y, 0});
        return go;
    }

    // A button with a picture, counting its clicks.
    static Button* MakeButton(GameObject* parent, Vector2 position, Vector2 size, int& clicks) {
        GameObject* go = Element("Button", parent, position, size);
        go->AddComponent<Image>();
        auto* button = go->AddComponent<Button>();
        button->onClick = [&clicks] { ++clicks; };
        return button;
    }

    static void Press(Headless::Phase phase, Vector2 canvasPoint) {
        Headless::Pointer(phase, canvasPoint);
        Headless::Frame();
    }
};

}  // namespace zuv::test
