// The picture cache on its own: pictures made ahead on worker threads, and what a level's load
// frees of the pictures earlier levels and screens left behind.
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/Headless.h"
#include "platform/render/ArtCache.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawReplay.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Textures.h"

using namespace zuv;

namespace {

struct ArtCacheTest : testing::Test {
    std::unique_ptr<Offscreen> target;
    DrawList list;
    std::unique_ptr<DrawReplay> replay;
    Textures textures{list};
    std::unique_ptr<ArtCache> art;

    void SetUp() override {
        Headless::Install();
        auto made = Offscreen::Create(270, 480);
        ASSERT_TRUE(made.ok()) << made.error().message;
        target = std::move(*made);
        replay = std::make_unique<DrawReplay>(target->renderer());
        textures.RunAt(replay.get());
        art = std::make_unique<ArtCache>(textures);
        art->maxSide = 512;  // what the software rasteriser is given
    }
    void TearDown() override {
        art.reset();
        replay.reset();
        target.reset();
    }
    // One level: its pictures asked for while it loads, then its run starts.
    void PlayLevel(const char* background) {
        art->holdSizes = false;
        art->EndFrame();
        art->Get(background, 512, 288);
        art->Get("icon_star", 35, 35);
        art->LevelPrepared();
        art->EndFrame();
        art->holdSizes = true;
        art->Get(background, 512, 288);
        art->EndFrame();
    }
};

TEST_F(ArtCacheTest, APictureMadeAheadDrawsNothingUntilItIsReadyAndGrowsWithoutAGap) {
    art->rasteriseAhead = true;
    TextureId waiting = art->Get("particle", 64, 64);
    ASSERT_NE(waiting, TextureId{0});  // a transparent stand-in, not the plain rectangle of a missing one
    EXPECT_EQ(art->textureBytes(), 0);
    EXPECT_TRUE(art->Pending());
    art->Finish();
    EXPECT_FALSE(art->Pending());
    TextureId made = art->Get("particle", 64, 64);
    EXPECT_NE(made, waiting);
    EXPECT_EQ(art->textureBytes(), 64 * 64 * 4);
    EXPECT_EQ(art->rasterisations(), 1);

    // Drawn larger: the texture at hand until the larger one is made.
    EXPECT_EQ(art->Get("particle", 250, 250), made);
    EXPECT_EQ(art->Get("particle", 250, 250), made);  // asked for once
    art->Finish();
    TextureId larger = art->Get("particle", 250, 250);
    EXPECT_NE(larger, made);
    EXPECT_GE(art->textureBytes(), 250 * 250 * 4);
    EXPECT_EQ(art->rasterisations(), 2);
    art->EndFrame();

    // A cleared cache drops what was still being made for it.
    art->Get("icon_star", 35, 35);
    art->Clear();
    art->Finish();
    EXPECT_EQ(art->textureBytes(), 0);
    EXPECT_EQ(art->rasterisations(), 2);
}

TEST_F(ArtCacheTest, ALevelsLoadFreesTheLargePicturesNoLongerDrawn) {
    art->keepUnusedBytes = 64 * 1024;  // a small star is kept, a background is not
    PlayLevel("bg_sunset");
    EXPECT_EQ(art->evictions(), 0);
    const long long oneLevel = art->textureBytes();

    // Each later level frees the one before: the cache holds one level's backgrounds.
    for (const char* background : {"bg_neon", "bg_night", "bg_ocean"}) {
        PlayLevel(background);
        EXPECT_EQ(art->textureBytes(), oneLevel) << background;
    }
    EXPECT_EQ(art->evictions(), 3);
    const int made = art->rasterisations();
    art->Get("icon_star", 35, 35);  // kept: not made again
    EXPECT_EQ(art->rasterisations(), made);
    art->holdSizes = false;
    art->Get("bg_sunset", 512, 288);  // freed: made again when drawn again
    EXPECT_EQ(art->rasterisations(), made + 1);
}

}  // namespace
