/*
 * Drives the headless run harness with a scripted session and checks the order of its calls, the
 * code it returns and the state of the engine when the session finishes. ProbeSession logs the
 * harness's calls in one list, and its public fields decide whether it builds and when and with
 * what code it ends. RunHeadless takes a run from start to end in one call, while HeadlessRun
 * splits the path into Open, Frame and Close for a host with its own loop. The last suite follows
 * a screenshot request through to the end report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/Headless.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "session/HeadlessRun.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

// A session that writes down each call of the harness and what it saw then.
class ProbeSession : public session::RunSession {
public:
    bool builds = true;
    int endAfter = 3;  // the frame whose AfterFrame ends the run
    int endCode = 7;
    std::vector<std::string> calls;
    session::RunEnd end;

    bool Build(bool headless) override {
        calls.push_back(headless ? "build headless" : "build window");
        return builds;
    }
    void BeforeInput() override {
        // The press queued by frame 1's AfterFrame shows up in the second call only; by the third
        // the pointer is still held but no longer newly down.
        calls.push_back(Input::GetMouseButtonDown() ? "before, pointer down" : "before");
    }
    int AfterFrame(double) override {
        calls.push_back("after");
        // As autoplay does: the pointer it decides after this frame reaches the next one.
        if (++frames == 1) Headless::Pointer(Headless::Phase::Down, {10, 20});
        return frames == endAfter ? endCode : kGoOn;
    }
    int Finish(const session::RunEnd& seen) override {
        calls.push_back("finish");
        end = seen;
        framesAtFinish = Engine::Get().frameCount();
        // Adding 100 marks the result as Finish's own: a run ended with 7 gives 107, so a harness
        // that returned the session's raw code would be noticed.
        return 100 + seen.code;
    }

    int frames = 0;
    // Starts at -1 so that a count of 0, read from a cleared engine, differs from Finish never
    // having run.
    long long framesAtFinish = -1;
};

TEST(HeadlessRun, RunsFramesUntilTheSessionEndsAndGivesFinishTheLastCode) {
    ProbeSession probe;
    session::RunOptions options;
    EXPECT_EQ(session::RunHeadless(probe, options), 107);
    const std::vector<std::string> expected = {"build headless", "before", "after", "before, pointer down",
                                               "after",          "before", "after", "finish"};
    EXPECT_EQ(probe.calls, expected);
    EXPECT_TRUE(probe.end.built);
    EXPECT_EQ(probe.end.code, 7);
    EXPECT_EQ(probe.end.appCode, 0);
    // With no screenshot asked for, the flag still reads true, so false is left to mean a picture
    // that was wanted and failed.
    EXPECT_TRUE(probe.end.shotWritten);
    EXPECT_EQ(probe.framesAtFinish, 3) << "the session finishes before the engine is cleared";
}

TEST(HeadlessRun, ARunThatCannotBeBuiltRunsNoFrameAndFinishesOnceTheEngineIsClear) {
    ProbeSession probe;
    probe.builds = false;
    session::RunOptions options;
    // 99 is 100 plus the code -1, which Finish is given when Build returned false.
    EXPECT_EQ(session::RunHeadless(probe, options), 99);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"build headless", "finish"}));
    EXPECT_FALSE(probe.end.built);
    EXPECT_EQ(probe.framesAtFinish, 0);
}

// With endAfter at 2, the second Frame still runs in full but returns false because AfterFrame
// gave 7. Close is what calls for Finish's result, 100 + 7.
TEST(HeadlessRun, OneFrameACallAsAHostDrivesIt) {
    ProbeSession probe;
    probe.endAfter = 2;
    session::RunOptions options;
    session::HeadlessRun run(probe, options);
    ASSERT_TRUE(run.Open());
    EXPECT_TRUE(run.Frame());
    EXPECT_EQ(Engine::Get().frameCount(), 1);
    EXPECT_FALSE(run.Frame());
    EXPECT_EQ(run.Close(), 107);
}

struct ShotCase {
    const char* name;
    std::string path;  // under the test's folder; empty: no screenshot asked for
    bool written;
};

class HeadlessRunShot : public ::testing::TestWithParam<ShotCase> {};

// The screenshot is taken after the last frame, and Finish hears whether it was written.
TEST_P(HeadlessRunShot, TellsFinishWhetherTheScreenshotWasWritten) {
    test::TempDir dir;
    ProbeSession probe;
    probe.endAfter = 1;
    session::RunOptions options;
    if (!GetParam().path.empty()) options.screenshot = dir.File(GetParam().path);
    session::RunHeadless(probe, options);
    EXPECT_EQ(probe.end.shotWritten, GetParam().written);
    if (!GetParam().path.empty()) {
        // A missing parent folder is not created for the picture: the file stays absent and the
        // run still reaches Finish.
        EXPECT_EQ(std::filesystem::exists(options.screenshot), GetParam().written);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessRunShot,
                         ::testing::Values(ShotCase{"None", "", true}, ShotCase{"Written", "shot.png", true},
                                           ShotCase{"NoSuchFolder", "missing/shot.png", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
