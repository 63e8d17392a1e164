// Draws small scenes with the software rasteriser into memory and reads the pixels back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/app/Headless.h"
#include "platform/ui/Image.h"
#include "platform/input/Input.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Offscreen.h"
#include "platform/render/PixelBuffer.h"
#include "platform/io/Resources.h"
#include "platform/ui/RectTransform.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpherePattern.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/render/TextLayout.h"

using namespace zuv;

namespace {

constexpr int kWidth = 270, kHeight = 480;  // a quarter of the canvas: scale 0.25

struct RendererTest : testing::Test {
    std::unique_ptr<Offscreen> target;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
    std::string shotPath;

    void SetUp() override {
        Headless::Install();
        Screen::SetSize(kWidth, kHeight);
        auto made = Offscreen::Create(kWidth, kHeight);
        ASSERT_TRUE(made.ok()) << made.error().message;
        target = std::move(*made);
        renderer = std::make_unique<Renderer>(target->renderer());
        GameObject* go = GameObject::Create("Camera");
        go->transform().SetPosition({0, -700, -300});
        go->transform().SetEulerAngles({-71, 0, 0});
        camera = go->AddComponent<Camera>();
        camera->backgroundColor = Color::RGB(0x000000);
        shotPath = (std::filesystem::temp_directory_path() /
                    ("zuv_render_" + std::to_string(getpid()) + "_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                       .string();
    }
    void TearDown() override {
        renderer.reset();
        Engine::Get().Reset();
        std::filesystem::remove(shotPath);
    }

    PixelBuffer Shot() {
        renderer->Draw();
        EXPECT_TRUE(renderer->SaveScreenshot(shotPath).ok());
        target->Present();
        auto loaded = PixelBuffer::LoadPng(shotPath);
        EXPECT_TRUE(loaded.ok());
        return loaded.ok() ? *loaded : PixelBuffer{};
    }
    // Pixel (from the top left) where a world point appears.
    std::pair<int, int> PixelOf(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
    }
    uint32_t At(const PixelBuffer& shot, Vector3 world) const {
        auto [x, y] = PixelOf(world);
        return shot.At(x, y) & 0xFFFFFF;
    }
    static SpriteRenderer* Sprite(const char* art, Vector3 at, Vector2 size, uint32_t rgb, int order = 0) {
        GameObject* go = GameObject::Create("Sprite");
        go->transform().SetPosition(at);
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = art;
        s->size = size;
        s->color = Color::RGB(rgb);
        s->sortingOrder = order;
        return s;
    }
};

}  // namespace

TEST_F(RendererTest, SpritesDrawInTheirPoseAndInactiveOnesDrawNothing) {
    SpriteRenderer* tile = Sprite("white", {0, 500, 0}, {300, 200}, 0xFF0000);
    PixelBuffer shot = Shot();
    EXPECT_EQ(At(shot, {0, 500, 0}), 0xFF0000u);
    EXPECT_EQ(At(shot, {0, 700, 0}), 0x000000u);  // beyond the tile's far edge
    // Scale stretches it along its own axes.
    tile->transform().SetLocalScale({1, 3, 1});
    EXPECT_EQ(At(Shot(), {0, 700, 0}), 0xFF0000u);

    tile->gameObject()->SetActive(false);
    EXPECT_EQ(At(Shot(), {0, 500, 0}), 0x000000u);
    tile->gameObject()->SetActive(true);
    tile->enabled = false;
    EXPECT_EQ(At(Shot(), {0, 500, 0}), 0x000000u);
}

TEST_F(RendererTest, SortingOrderFirstThenBackToFront) {
    // Same order: the nearer sprite covers the farther one.
    Sprite("white", {0, 500, 0}, {400, 400}, 0x0000FF);
    SpriteRenderer* nearer = Sprite("white", {0, 450, -50}, {100, 100}, 0x00FF00);
    EXPECT_EQ(At(Shot(), {0, 450, -50}), 0x00FF00u);
    // A lower order draws first whatever its depth: the road under the tiles.
    nearer->sortingOrder = -1;
    EXPECT_EQ(At(Shot(), {0, 450, -50}), 0x0000FFu);
}

TEST_F(RendererTest, LongRoadSeenAtASlantIsCutIntoStripsAndClipped) {
    // A road that starts behind the camera and runs far ahead: clipped at the near plane, no
    // coordinates beyond the guard band, and the far part still drawn.
    Sprite("white", {0, 4000, 0}, {700, 9000}, 0x808080);
    PixelBuffer shot = Shot();
    EXPECT_EQ(At(shot, {0, 300, 0}), 0x808080u);
    EXPECT_EQ(At(shot, {0, 8000, 0}), 0x808080u);
    EXPECT_GT(renderer->stats().vertices, 40);  // many strips, not one quad
}

TEST_F(RendererTest, WorldGeometryStopsInsideTheOutputForAGLDriver) {
    // A GL driver clips again whatever reaches past the output, and Mesa's software GL then takes
    // its slow path for the whole batch: there the world's own clipping stops just inside the
    // output. SDL's software rasteriser (these tests) keeps its band past the view, since it
    // would leave the last row and column uncovered.
    // A road under the camera and past every edge, a wall beside it, a tile at the view's corner.
    Sprite("white", {0, 4000, 0}, {5000, 12000}, 0x808080);
    Sprite("white", {-900, 600, -200}, {400, 400}, 0x00FF00);
    Sprite("white", {700, 2500, 0}, {900, 900}, 0x0000FF);
    PixelBuffer shot = Shot();
    const Renderer::Stats& st = renderer->stats();
    ASSERT_TRUE(st.world);
    EXPECT_LT(st.worldMinX, 0.0f);  // the band
    EXPECT_GT(st.worldMaxY, static_cast<float>(kHeight));
    EXPECT_EQ(shot.At(kWidth - 1, kHeight - 1) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(shot.At(0, kHeight - 1) & 0xFFFFFF, 0x808080u);

    renderer->SetClipInsideOutput(true);
    Shot();
    ASSERT_TRUE(st.world);
    EXPECT_GE(st.worldMinX, 0.0f);
    EXPECT_GE(st.worldMinY, 0.0f);
    EXPECT_LE(st.worldMaxX, static_cast<float>(kWidth));
    EXPECT_LE(st.worldMaxY, static_cast<float>(kHeight));
    EXPECT_GT(st.worldMaxX, kWidth - 1.0f);  // yet out to the edge
    EXPECT_LT(st.worldMinX, 1.0f);
}

TEST_F(RendererTest, BallTakesItsMaterialsColoursAndSwapsThem) {
    GameObject* go = GameObject::Create("Ball");
    go->transform().SetPosition({0, 300, -100});
    auto* ball = go->AddComponent<MeshRenderer>();
    ball->radius = 80;
    ball->material = {"red", Color::RGB(0xFF0000), Color::RGB(0xFF0000), 0, 0};
    uint32_t p = At(Shot(), {0, 300, -100});
    EXPECT_GT(PixelBuffer::Red(p), 150);
    EXPECT_LT(PixelBuffer::Blue(p), 40);
    ball->material = {"blue", Color::RGB(0x0000FF), Color::RGB(0x0000FF), 0, 0};
    p = At(Shot(), {0, 300, -100});
    EXPECT_GT(PixelBuffer::Blue(p), 150);
    EXPECT_LT(PixelBuffer::Red(p), 40);
    // Shading: the lit upper left is brighter than the lower right.
    auto [cx, cy] = PixelOf({0, 300, -100});
    PixelBuffer shot = Shot();
    EXPECT_GT(PixelBuffer::Blue(shot.At(cx - 8, cy - 8)), PixelBuffer::Blue(shot.At(cx + 8, cy + 8)));
}

// The game says which points of a sphere take the accent: here its left half on the screen. A
// sphere with no pattern set is plain, and a material's picture is made anew once the pattern is.
TEST_F(RendererTest, SpheresTakeTheAccentWhereTheGamesPatternSays) {
    GameObject* go = GameObject::Create("Ball");
    go->transform().SetPosition({0, 300, -100});
    auto* ball = go->AddComponent<MeshRenderer>();
    ball->radius = 80;
    auto [cx, cy] = PixelOf({0, 300, -100});
    auto blueLeft = [&](const PixelBuffer& shot) {
        return PixelBuffer::Blue(shot.At(cx - 12, cy)) > 150 && PixelBuffer::Red(shot.At(cx - 12, cy)) < 40;
    };
    auto redRight = [&](const PixelBuffer& shot) {
        return PixelBuffer::Red(shot.At(cx + 12, cy)) > 150 && PixelBuffer::Blue(shot.At(cx + 12, cy)) < 40;
    };
    ball->material = {"plain", Color::RGB(0xFF0000), Color::RGB(0x0000FF), 1, 0};
    PixelBuffer plain = Shot();
    EXPECT_FALSE(blueLeft(plain));
    EXPECT_TRUE(redRight(plain));

    SpherePattern::Set([](int pattern, const SpherePoint& p) { return pattern == 1 && p.x < 0; });
    ball->material = {"halves", Color::RGB(0xFF0000), Color::RGB(0x0000FF), 1, 0};
    PixelBuffer halves = Shot();
    ball->material.pattern = 0;  // a number the pattern knows nothing of: plain
    PixelBuffer other = Shot();
    SpherePattern::Set(nullptr);
    EXPECT_TRUE(blueLeft(halves));
    EXPECT_TRUE(redRight(halves));
    EXPECT_FALSE(blueLeft(other));
}

TEST_F(RendererTest, MissingArtDrawsATintedRectangleAndLogsOnce) {
    int lines = 0;
    int listener = Log::AddListener([&lines](std::string_view line) {
        if (line.find("no-such-picture") != std::string_view::npos) ++lines;
    });
    Log::SetEcho(false);
    Sprite("no-such-picture", {0, 500, 0}, {300, 200}, 0x00FF00);
    EXPECT_EQ(At(Shot(), {0, 500, 0}), 0x00FF00u);
    Shot();
    EXPECT_EQ(lines, 1);
    Log::SetEcho(true);
    Log::RemoveListener(listener);
}

TEST_F(RendererTest, ArtIsRasterisedOnceAtTheSizeItIsDrawn) {
    ArtCache& art = renderer->art();
    int before = art.rasterisations();
    art.Get("particle", 64, 64);
    int first = art.rasterisations();
    EXPECT_GT(first, before);
    art.Get("particle", 64, 64);
    art.Get("particle", 20, 20);  // smaller: the texture at hand will do
    EXPECT_EQ(art.rasterisations(), first);
    art.Get("particle", 300, 300);  // much larger: once more, sharper
    EXPECT_EQ(art.rasterisations(), first + 1);
    art.Get("particle", 290, 290);
    EXPECT_EQ(art.rasterisations(), first + 1);
}

// The windowed game makes its pictures on worker threads; a screenshot waits for them.
TEST_F(RendererTest, AScreenshotShowsPicturesStillBeingMadeAhead) {
    renderer->art().rasteriseAhead = true;
    Sprite("white", {0, 500, 0}, {300, 200}, 0x00FF00);
    EXPECT_EQ(At(Shot(), {0, 500, 0}), 0x00FF00u);
    EXPECT_FALSE(renderer->art().Pending());
}

TEST_F(RendererTest, InterfaceDrawsInHierarchyOrderOverTheWorld) {
    Sprite("white", {0, 300, 0}, {2000, 2000}, 0x0000FF);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto image = [&](const char* name, Vector2 at, uint32_t rgb) {
        GameObject* go = GameObject::Create(name, canvas);
        go->AddComponent<RectTransform>()->size = {400, 400};
        go->transform().SetLocalPosition({at.x, at.y, 0});
        go->AddComponent<Image>()->color = Color::RGB(rgb);
        return go;
    };
    image("Back", {0, 0}, 0xFF0000);
    GameObject* front = image("Front", {200, 0}, 0x00FF00);
    // Canvas (540, 960) is the screen centre; 0.25 pixels per unit.
    PixelBuffer shot = Shot();
    EXPECT_EQ(shot.At(135 - 30, 240) & 0xFFFFFF, 0xFF0000u);  // only the back image
    EXPECT_EQ(shot.At(135 + 30, 240) & 0xFFFFFF, 0x00FF00u);  // both: the later one is on top
    EXPECT_EQ(shot.At(135, 460) & 0xFFFFFF, 0x0000FFu);       // the world around them
    front->SetActive(false);
    EXPECT_EQ(Shot().At(135 + 30, 240) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(RendererTest, LabelsDrawTheirMarkupColours) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Label", canvas);
    go->AddComponent<RectTransform>()->size = {1000, 300};
    auto* label = go->AddComponent<Text>();
    label->fontSize = 200;
    label->color = Color::RGB(0xFFFFFF);
    label->SetText("<color=#FF0000>RR</color>WW");
    PixelBuffer shot = Shot();
    int red = 0, white = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t p = shot.At(x, y) & 0xFFFFFF;
            red += p == 0xFF0000;
            white += p == 0xFFFFFF;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);
}

TEST_F(RendererTest, LabelLayoutIsCachedUntilTheTextChanges) {
    GameObject* go = GameObject::Create("Label");
    auto* label = go->AddComponent<Text>();
    label->fontSize = 40;
    GlyphAtlas& atlas = renderer->glyphs();
    ASSERT_TRUE(atlas.ready());
    TextLayout layout;
    Rect box{-300, -50, 600, 100};
    label->SetText("Score 0");
    EXPECT_TRUE(layout.Update(*label, box, 1.0f, atlas));
    EXPECT_FALSE(layout.Update(*label, box, 1.0f, atlas));
    label->SetText("Score 0");  // the same text again costs nothing
    EXPECT_FALSE(layout.Update(*label, box, 1.0f, atlas));
    label->SetText("Score 1");
    EXPECT_TRUE(layout.Update(*label, box, 1.0f, atlas));

    // A counter: once each digit has been seen, new numbers render no glyphs.
    for (int i = 0; i < 10; ++i) {
        label->SetText("Score " + std::to_string(i));
        layout.Update(*label, box, 1.0f, atlas);
    }
    int renders = atlas.glyphRenders();
    for (int i = 100; i < 400; i += 7) {
        label->SetText("Score " + std::to_string(i));
        layout.Update(*label, box, 1.0f, atlas);
    }
    EXPECT_EQ(atlas.glyphRenders(), renders);
}

TEST_F(RendererTest, LabelLayoutAlignsAndBreaksLines) {
    GameObject* go = GameObject::Create("Label");
    auto* label = go->AddComponent<Text>();
    label->fontSize = 40;
    GlyphAtlas& atlas = renderer->glyphs();
    Rect box{-300, -100, 600, 200};
    auto lineTops = [](const TextLayout& layout) {
        std::vector<float> tops;
        for (const GlyphQuad& q : layout.quads())
            if (tops.empty() || std::fabs(tops.back() - q.area.yMax()) > 1) tops.push_back(q.area.yMax());
        return tops;
    };
    TextLayout layout;
    label->alignment = TextAlign::Left;
    label->SetText("one\ntwo");
    layout.Update(*label, box, 1.0f, atlas);
    EXPECT_EQ(lineTops(layout).size(), 2u);
    EXPECT_NEAR(layout.quads().front().area.x, box.x, 4);

    label->alignment = TextAlign::Right;
    layout.Update(*label, box, 1.0f, atlas);
    EXPECT_NEAR(layout.quads().back().area.xMax(), box.xMax(), 6);

    // Too long for the rectangle: wrapped at spaces, every glyph inside.
    label->alignment = TextAlign::Center;
    label->SetText("tap to jump from tile to tile on the beat");
    layout.Update(*label, box, 1.0f, atlas);
    EXPECT_GE(lineTops(layout).size(), 2u);
    for (const GlyphQuad& q : layout.quads()) {
        EXPECT_GE(q.area.x, box.x - 4);
        EXPECT_LE(q.area.xMax(), box.xMax() + 4);
    }
}

TEST_F(RendererTest, LabelWithEllipsisKeepsOneLineInsideItsBox) {
    GameObject* go = GameObject::Create("Label");
    auto* label = go->AddComponent<Text>();
    label->fontSize = 40;
    label->ellipsis = true;
    label->alignment = TextAlign::Left;
    GlyphAtlas& atlas = renderer->glyphs();
    Rect box{-150, -30, 300, 60};
    struct Case {
        const char* text;
        bool cut;
    };
    for (const Case& c : {Case{"Short", false}, Case{"A song title far too long for this box", true},
                          Case{"Exactly words that end in a space here  ", true}, Case{"", false}}) {
        SCOPED_TRACE(c.text);
        TextLayout layout;
        label->SetText(c.text);
        layout.Update(*label, box, 1.0f, atlas);
        float top = layout.quads().empty() ? 0 : layout.quads().front().area.yMax();
        for (const GlyphQuad& q : layout.quads()) {
            EXPECT_GE(q.area.x, box.x - 4);
            EXPECT_LE(q.area.xMax(), box.xMax() + 4);
            EXPECT_NEAR(q.area.yMax(), top, 1) << "one line only";
        }
        // A cut text shows fewer glyphs than it has letters; a text that fits shows every one.
        int letters = 0;
        for (const char* p = c.text; *p; ++p) letters += *p != ' ';
        if (c.cut)
            EXPECT_LT(static_cast<int>(layout.quads().size()), letters + 1);
        else
            EXPECT_EQ(static_cast<int>(layout.quads().size()), letters);
    }
    // Turning the cut off is a change of layout: the long text wraps again.
    TextLayout layout;
    label->SetText("A song title far too long for this box");
    layout.Update(*label, box, 1.0f, atlas);
    label->ellipsis = false;
    EXPECT_TRUE(layout.Update(*label, box, 1.0f, atlas));
}

// A quad lying on the lane, seen at the game camera's slant: a straight line drawn on it stays
// straight on the screen (the picture is not bent where the quad's triangles meet).
TEST_F(RendererTest, AStraightLineOnASlantedQuadStaysStraight) {
    std::string content = shotPath + "_content";
    std::filesystem::create_directories(content + "/art");
    // White, with a red diagonal from the top left corner to the bottom right one.
    std::ofstream(content + "/art/diagonal.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512">)"
        << R"(<rect width="512" height="512" fill="#ffffff"/>)"
        << R"(<line x1="0" y1="0" x2="512" y2="512" stroke="#ff0000" stroke-width="14"/></svg>)";
    std::vector<std::string> roots = Resources::ContentRoots();
    Resources::SetContentRoots({content});
    // From just ahead of the camera far down the lane.
    const Vector3 centre{0, 900, 0};
    const Vector2 size{400, 1200};  // short enough for the texture to be finer than the screen
    Sprite("diagonal", centre, size, 0xFFFFFF);
    PixelBuffer shot = Shot();
    Resources::SetContentRoots(roots);
    std::filesystem::remove_all(content);

    // The true line: from the far left corner (the picture's top left) to the near right one.
    Vector3 a = camera->WorldToScreenPoint({centre.x - size.x / 2, centre.y + size.y / 2, 0});
    Vector3 b = camera->WorldToScreenPoint({centre.x + size.x / 2, centre.y - size.y / 2, 0});
    int rows = 0;
    float worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        // The line's pixels in this row, weighted by how red they are (the picture is white, the
        // view around it black).
        double sum = 0, weight = 0;
        for (int x = 0; x < kWidth; ++x) {
            uint32_t p = shot.At(x, y);
            double red = PixelBuffer::Red(p) - (PixelBuffer::Green(p) + PixelBuffer::Blue(p)) / 2.0;
            if (red < 20) continue;
            sum += (x + 0.5) * red;
            weight += red;
        }
        float screenY = static_cast<float>(kHeight - y) - 0.5f;  // the camera's y runs up
        // Near its two ends the line is cut by the quad's edges: only its middle is measured.
        float along = (screenY - b.y) / (a.y - b.y);
        if (weight < 60 || along < 0.1f || along > 0.9f) continue;
        float trueX = a.x + (b.x - a.x) * (screenY - a.y) / (b.y - a.y);
        if (trueX < 2 || trueX > kWidth - 2) continue;
        // The distance of the row's centre of the line from the true line, across the line.
        float offRow = static_cast<float>(sum / weight) - trueX;
        worst = std::max(worst, std::fabs(offRow) * std::fabs(b.y - a.y) / std::hypot(b.x - a.x, b.y - a.y));
        ++rows;
    }
    EXPECT_GT(rows, 40) << "the line was not found on enough rows";
    EXPECT_LE(worst, 1.0f) << "the line strays from the true one by " << worst << " px";
}

// A window at rest: a frame that draws what the one before drew is left out; any change on screen,
// a picture made, or a lost picture draws again, and a screenshot always has the picture.
TEST_F(RendererTest, AFrameAtRestIsLeftOutAndAnyChangeDrawsAgain) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Box", canvas);
    go->AddComponent<RectTransform>()->size = {400, 400};
    auto* box = go->AddComponent<Image>();
    box->color = Color::RGB(0xFF0000);
    renderer->SkipUnchangedFrames(true);
    auto unchanged = [&] {
        renderer->Draw();
        renderer->Present();
        return renderer->stats().unchanged;
    };
    EXPECT_FALSE(unchanged()) << "the first frame";
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(unchanged());
    box->color = Color::RGB(0x00FF00);
    EXPECT_FALSE(unchanged()) << "a new colour";
    EXPECT_TRUE(unchanged());
    go->transform().SetLocalPosition({10, 0, 0});
    EXPECT_FALSE(unchanged()) << "moved";
    box->sprite = "white";  // a picture made for it: texture work in the frame
    EXPECT_FALSE(unchanged());
    EXPECT_FALSE(unchanged()) << "the frame after texture work is compared with nothing";
    EXPECT_TRUE(unchanged());
    renderer->DrawNextFrame();
    EXPECT_FALSE(unchanged()) << "asked for";
    EXPECT_TRUE(unchanged());
    // A screenshot of a frame at rest still holds the picture.
    renderer->Draw();
    ASSERT_TRUE(renderer->stats().unchanged);
    ASSERT_TRUE(renderer->SaveScreenshot(shotPath).ok());
    auto shot = PixelBuffer::LoadPng(shotPath);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot->At(135 + 3, 240) & 0xFFFFFF, 0x00FF00u);
}

// The ring an image draws in place of its picture: the part of a turn clockwise from the top.
TEST_F(RendererTest, ARingDrawsItsFillClockwiseFromTheTop) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* go = GameObject::Create("Ring", canvas);
    go->AddComponent<RectTransform>()->size = {800, 800};  // 200 pixels across, 25 thick
    auto* ring = go->AddComponent<Image>();
    ring->color = Color::RGB(0xFF0000);
    ring->ringWidth = 100;
    auto red = [](const PixelBuffer& p, int x, int y) { return (p.At(x, y) & 0xFFFFFF) == 0xFF0000u; };
    struct Case {
        float fill;
        bool right, bottom, left, middle;  // the ring's right, bottom and left quarters past their
                                           // start, and its hole
    } cases[] = {{1, true, true, true, false}, {0.5f, true, false, false, false}, {0.75f, true, true, false, false},
                 {0, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        ring->fillAmount = c.fill;
        PixelBuffer shot = Shot();
        // Centre (135, 240), radius 100, 25 thick: the band's middle at 87 from the centre.
        EXPECT_EQ(red(shot, 135 + 87, 240), c.right);
        EXPECT_EQ(red(shot, 135 - 20, 240 + 87), c.bottom) << "just left of the bottom: past half a turn";
        EXPECT_EQ(red(shot, 135 - 85, 240 - 20), c.left) << "just above the left: past three quarters";
        EXPECT_EQ(red(shot, 135, 240), c.middle);
    }
}
