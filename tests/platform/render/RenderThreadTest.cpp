// Drawing on a render thread: the same picture as drawn in place, and texture work that keeps to
// the order of the frames (a texture freed while a frame that draws it waits, a handle reused,
// glyphs first drawn in a frame). SDL's software renderer into memory stands in for a window's
// GL context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Offscreen.h"
#include "platform/render/PixelBuffer.h"
#include "platform/render/RenderThread.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Textures.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace zuv;

namespace {

constexpr int kWidth = 270, kHeight = 480;
constexpr int kSide = 8;  // the small output of the texture-order tests
constexpr DrawColor kWhite{255, 255, 255, 255};

std::unique_ptr<Offscreen> Target(int w, int h) {
    auto made = Offscreen::Create(w, h);
    EXPECT_TRUE(made.ok());
    return made.ok() ? std::move(*made) : nullptr;
}

// The whole output covered by `texture`, or the part (u0, v0)-(u1, v1) of it.
void Cover(DrawList& list, TextureId texture, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    const float s = static_cast<float>(kSide);
    const DrawVertex quad[4] = {{0, 0, kWhite, u0, v0}, {s, 0, kWhite, u1, v0}, {s, s, kWhite, u1, v1}, {0, s, kWhite, u0, v1}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    list.Geometry(texture, quad, 4, indices, 6);
}

PixelBuffer Shot(Renderer& renderer, const std::string& path) {
    renderer.Draw();
    EXPECT_TRUE(renderer.SaveScreenshot(path).ok());
    renderer.Present();
    auto loaded = PixelBuffer::LoadPng(path);
    EXPECT_TRUE(loaded.ok());
    return loaded.ok() ? *loaded : PixelBuffer{};
}

int Differences(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.argb.size(); ++i) n += a.argb[i] != b.argb[i];
    return n;
}

}  // namespace

TEST(RendererOnItsThread, DrawsTheSamePicturesAsDrawingInPlaceWhileGlyphsAndTexturesChange) {
    Headless::Install();
    Screen::SetSize(kWidth, kHeight);
    GameObject* eye = GameObject::Create("Camera");
    eye->transform().SetPosition({0, -700, -300});
    eye->transform().SetEulerAngles({-71, 0, 0});
    eye->AddComponent<Camera>()->backgroundColor = Color::RGB(0x102030);
    GameObject* tile = GameObject::Create("Tile");
    tile->transform().SetPosition({0, 500, 0});
    auto* sprite = tile->AddComponent<SpriteRenderer>();
    sprite->sprite = "white";
    sprite->size = {300, 200};
    sprite->color = Color::RGB(0xFF8000);
    GameObject* ballObject = GameObject::Create("Ball");
    ballObject->transform().SetPosition({0, 300, -100});
    auto* ball = ballObject->AddComponent<MeshRenderer>();
    ball->radius = 80;
    ball->material = {"red", Color::RGB(0xFF0000), Color::RGB(0xFFFFFF), 1, 0.5f};
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* labelObject = GameObject::Create("Score", canvas);
    labelObject->AddComponent<RectTransform>()->size = {1000, 300};
    auto* label = labelObject->AddComponent<Text>();
    label->fontSize = 160;
    label->color = Color::RGB(0xFFFFFF);
    label->SetText("12");

    auto inPlaceTarget = Target(kWidth, kHeight), threadTarget = Target(kWidth, kHeight);
    ASSERT_TRUE(inPlaceTarget && threadTarget);
    const std::string base = (std::filesystem::temp_directory_path() / ("zuv_renderthread_" + std::to_string(getpid()))).string();
    {
        Renderer inPlace(inPlaceTarget->renderer());
        Renderer threaded(threadTarget->renderer(), Renderer::Replay::Thread);
        ASSERT_TRUE(threaded.threaded());
        EXPECT_EQ(Differences(Shot(inPlace, base + "_a.png"), Shot(threaded, base + "_b.png")), 0);
        // Frames handed over one after another: new digits every frame (glyphs first drawn there),
        // a new ball skin, a picture freed and made again at another size.
        for (int frame = 0; frame < 6; ++frame) {
            label->SetText(std::to_string(3456789 + frame * 111111));
            ball->material = {"skin" + std::to_string(frame % 3), Color::RGB(0x00FF00 + frame * 40), Color::RGB(0x0000FF), frame % 4, 0.2f};
            sprite->sprite = frame % 2 ? "particle" : "white";
            tile->transform().SetLocalScale({1.0f + frame * 0.3f, 1, 1});
            inPlace.Draw();
            inPlace.Present();
            threaded.Draw();
            threaded.Present();
        }
        PixelBuffer a = Shot(inPlace, base + "_a.png"), b = Shot(threaded, base + "_b.png");
        EXPECT_EQ(Differences(a, b), 0);
        int white = 0, background = 0;
        for (uint32_t p : b.argb) {
            white += (p & 0xFFFFFF) == 0xFFFFFF;
            background += (p & 0xFFFFFF) == 0x102030;
        }
        EXPECT_GT(white, 100);  // the digits
        EXPECT_LT(background, static_cast<int>(b.argb.size()) - 1000);  // the tile and the ball
        threaded.Finish();
        EXPECT_GE(threaded.presented().frame, 8);
    }  // the threaded renderer goes with frames in flight: its textures are freed on its thread
    std::filesystem::remove(base + "_a.png");
    std::filesystem::remove(base + "_b.png");
    Engine::Get().Reset();
}

TEST(RendererOnItsThread, ATextureFreedWhileAFrameThatDrawsItWaitsLivesUntilThatFrameIsDrawn) {
    auto target = Target(kSide, kSide);
    ASSERT_TRUE(target);
    DrawList list;
    Textures textures(list);
    RenderThread thread(target->renderer(), nullptr);
    uint32_t out[kSide * kSide] = {};
    const uint32_t red[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
    const uint32_t green[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};

    const TextureId first = textures.Create(2, 2, red);
    Cover(list, first);
    thread.Submit(list, true);
    // While that frame may still wait, its texture is freed (a level's pictures swept) and the
    // handle taken again by a new picture.
    textures.Destroy(first);
    const TextureId second = textures.Create(2, 2, green);
    EXPECT_EQ(second, first);
    EXPECT_EQ(thread.ReadBack(list, out, kSide * 4), "");
    EXPECT_EQ(out[3 * kSide + 3] & 0xFFFFFF, 0xFF0000u);  // drawn with the old picture

    Cover(list, second);
    EXPECT_EQ(thread.ReadBack(list, out, kSide * 4), "");
    EXPECT_EQ(out[3 * kSide + 3] & 0xFFFFFF, 0x00FF00u);
    textures.Destroy(second);
    thread.Submit(list, false);
    EXPECT_EQ(textures.live(), 0);
}

TEST(RendererOnItsThread, AGlyphMadeForAFrameIsOnItsPageWhenThatFrameIsDrawn) {
    auto target = Target(kSide, kSide);
    ASSERT_TRUE(target);
    DrawList list;
    Textures textures(list);
    RenderThread thread(target->renderer(), nullptr);
    GlyphAtlas atlas(textures);
    ASSERT_TRUE(atlas.ready());
    // The glyph's pixels go into the request: the font's picture of it is gone once Get returns.
    const Glyph& glyph = atlas.Get(64, true, 'W');
    ASSERT_NE(glyph.page, TextureId{0});
    // Its middle stretched over the output: white strokes on the transparent page.
    const float du = (glyph.u1 - glyph.u0) * 0.25f, dv = (glyph.v1 - glyph.v0) * 0.25f;
    Cover(list, glyph.page, glyph.u0 + du, glyph.v0 + dv, glyph.u1 - du, glyph.v1 - dv);
    uint32_t out[kSide * kSide] = {};
    EXPECT_EQ(thread.ReadBack(list, out, kSide * 4), "");
    int lit = 0;
    for (uint32_t p : out) lit += PixelBuffer::Red(p) > 128;
    EXPECT_GT(lit, 0);
    atlas.Clear();
    thread.Submit(list, false);
}

