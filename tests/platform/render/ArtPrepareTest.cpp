// Pictures are made while a level loads, at the largest size they take on this screen, and not
// again while a run is under way.
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"

using namespace zuv;

namespace {

constexpr int kWidth = 270, kHeight = 480;

struct ArtPrepareTest : testing::Test {
    std::unique_ptr<Offscreen> target;
    std::unique_ptr<Renderer> renderer;
    GameObject* cameraObject = nullptr;

    void SetUp() override {
        Headless::Install();
        Screen::SetSize(kWidth, kHeight);
        auto made = Offscreen::Create(kWidth, kHeight);
        ASSERT_TRUE(made.ok()) << made.error().message;
        target = std::move(*made);
        renderer = std::make_unique<Renderer>(target->renderer());
        cameraObject = GameObject::Create("Camera");
        cameraObject->transform().SetPosition({0, -700, -300});
        cameraObject->transform().SetEulerAngles({-71, 0, 0});
        cameraObject->AddComponent<Camera>();
    }
    void TearDown() override {
        renderer.reset();
        Engine::Get().Reset();
    }
    static SpriteRenderer* Sprite(const char* art, Vector3 at, Vector2 size, bool active = true) {
        GameObject* go = GameObject::Create("Sprite");
        go->transform().SetPosition(at);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = art;
        s->size = size;
        go->SetActive(active);
        return s;
    }
    void Draw() {
        renderer->Draw();
        target->Present();
    }
};

}  // namespace

TEST_F(ArtPrepareTest, APictureIsMadeOnceAtTheSizeItIsFirstNeeded) {
    ArtCache& art = renderer->art();
    const int before = art.rasterisations();
    art.Get("particle", 40, 40);  // its own size comes from its <svg> tag: no trial rasterisation
    EXPECT_EQ(art.rasterisations(), before + 1);
    // Never beyond the screen: the larger side of a 270 x 480 screen.
    art.screenCap = 480;
    art.Get("segment_ocean", 400, 480);
    const int capped = art.rasterisations();
    art.Get("segment_ocean", 1500, 2000);
    EXPECT_EQ(art.rasterisations(), capped);
}

TEST_F(ArtPrepareTest, HiddenTilesAreMadeAheadAtTheSizeTheyTakeWhenTheCameraComesBy) {
    // Tiles far ahead, hidden as a level hides every tile after the fifth.
    std::vector<SpriteRenderer*> tiles;
    for (int i = 0; i < 6; ++i) tiles.push_back(Sprite(i % 2 ? "tile_ocean_3" : "segment_ocean", {(i - 3) * 150.0f, 2000.0f + 900.0f * i, 0}, {220, 130}, false));
    Draw();
    ArtCache& art = renderer->art();
    const int prepared = art.rasterisations();
    EXPECT_GE(prepared, 2);
    // The run: tiles appear and the camera passes over all of them; nothing more is made.
    for (SpriteRenderer* tile : tiles) tile->gameObject()->SetActive(true);
    for (float y = -700; y < 7000; y += 40) {
        cameraObject->transform().SetPosition({0, y, -300});
        Draw();
    }
    EXPECT_EQ(art.rasterisations(), prepared);
}

TEST_F(ArtPrepareTest, WhileSizesAreHeldOnlyAPictureNeverMadeIsRasterised) {
    ArtCache& art = renderer->art();
    art.Get("particle", 20, 20);
    art.holdSizes = true;
    const int held = art.rasterisations();
    EXPECT_NE(art.Get("particle", 300, 300), TextureId{0});  // drawn from the smaller texture
    EXPECT_EQ(art.rasterisations(), held);
    EXPECT_EQ(art.lateRasterisations(), 0);
    EXPECT_NE(art.Get("star_particle", 50, 50), TextureId{0});  // never made: it has to be
    EXPECT_EQ(art.lateRasterisations(), 1);
    art.holdSizes = false;
    art.Get("particle", 300, 300);
    EXPECT_EQ(art.rasterisations(), held + 2);
}

TEST_F(ArtPrepareTest, ASpriteWithNoPictureYetDrawsNothingAndMakesNothing) {
    SpriteRenderer* bg = Sprite("", {0, 500, 0}, {2000, 1000});
    const int before = renderer->art().rasterisations();
    Draw();
    EXPECT_EQ(renderer->art().rasterisations(), before);
    bg->sprite = "segment_ocean";
    Sprite("particle", {0, 0, 0}, {1, 1});  // a new object: the renderer looks again
    Draw();
    EXPECT_GT(renderer->art().rasterisations(), before);
}
