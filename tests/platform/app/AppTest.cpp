/*
 * Drives the headless app through a registered scene in two ways, Run in one go and Open, Frame
 * and Close by hand, and compares exit codes, scene builds and frame counts. Frame is called until
 * it returns false; after a failed Open the first call already does so.
 */
#include <gtest/gtest.h>

#include "platform/app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/ExitCode.h"

using namespace zuv;

namespace {

// The headless app's loop, one frame a call as a browser's animation frames would drive it, and
// whole: the same frames either way.
TEST(App, OneFrameACallRunsTheFramesTheWholeLoopRuns) {
    int built = 0;
    Engine::Get().RegisterScene("AppTestScene", [&built] { ++built; });
    AppOptions options;
    options.startScene = "AppTestScene";
    options.headless = true;
    options.frames = 4;

    App whole;
    ASSERT_EQ(whole.Run(options), kExitSuccess);
    EXPECT_EQ(built, 1);

    App stepped;
    ASSERT_EQ(stepped.Open(options), kExitSuccess);
    EXPECT_EQ(built, 2);
    int frames = 0;
    while (stepped.Frame()) {
        ++frames;
        // The count begins again at 1 for the second app instead of going on from the first run.
        EXPECT_EQ(Engine::Get().frameCount(), frames);
        ASSERT_LE(frames, 10) << "the loop does not end";
    }
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(stepped.Frame()) << "the loop stays over";
    EXPECT_EQ(stepped.Close(), kExitSuccess);
}

TEST(App, AStartSceneThatIsNotThereEndsTheLoopBeforeItsFirstFrame) {
    AppOptions options;
    options.startScene = "NoSuchScene";
    options.headless = true;
    App app;
    EXPECT_EQ(app.Open(options), kExitInput);
    EXPECT_FALSE(app.Frame());
    EXPECT_EQ(Engine::Get().frameCount(), 0);
    // Close repeats the code that Open gave.
    EXPECT_EQ(app.Close(), kExitInput);
}

}  // namespace
