#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "audio/MUSIC.h"
#include "platform/app/Headless.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/io/Trace.h"
#include "session/HeadlessRun.h"
#include "session/MusicWatch.h"
#include "support/FixtureSession.h"

using namespace zuv;

namespace {

struct WatchCase {
    const char* name;
    std::string clip;                 // the music source's clip name
    bool quietWithoutClip;            // as play-map watches
    std::vector<std::string> events;  // "action clip" for each music event
};

void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name;
}

class MusicWatchTest : public ::testing::TestWithParam<WatchCase> {
protected:
    void SetUp() override {
        harness.Open();
        traceId = Trace::AddListener([this](const Trace::Event& e) {
            if (e["ev"] == "music")
                events.push_back(e["action"].get<std::string>() + " " + e["clip"].get<std::string>());
        });
    }
    void TearDown() override {
        Trace::RemoveListener(traceId);
        harness.Close();
    }

    // The music player as the managers hold it, with a quiet clip a minute long.
    void BuildMusic() {
        GameObject* object = GameObject::Create("MUSIC");
        source = object->AddComponent<AudioSource>();
        object->AddComponent<MUSIC>()->auSource = source;
        source->SetClip(
            AudioClip::FromSamples(std::vector<float>(60 * 1000, 0.0f), 1, 1000, GetParam().clip));
    }

    // One frame, then the watch's look at it.
    void Frame() {
        Headless::Frame();
        watch.AfterFrame();
    }

    session::RunOptions runOptions;
    FixtureSession music{[this] { BuildMusic(); }};
    session::HeadlessRun harness{music, runOptions};
    AudioSource* source = nullptr;
    session::MusicWatch watch{GetParam().quietWithoutClip};
    std::vector<std::string> events;
    int traceId = 0;
};

// The game and play-map report the same song the same way; a clip without a name (a designer's
// map played silently) is reported by the game and not by play-map.
TEST_P(MusicWatchTest, ReportsEachChangeOfTheMusicOnce) {
    Frame();
    source->Play();
    Frame();
    Frame();
    source->Pause();
    Frame();
    source->UnPause();
    Frame();
    source->Stop();
    Frame();
    Frame();
    EXPECT_EQ(events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicWatchTest,
    ::testing::Values(
        WatchCase{"Game", "song", false, {"play song", "pause song", "resume song", "stop song"}},
        WatchCase{"PlayMap", "song", true, {"play song", "pause song", "resume song", "stop song"}},
        WatchCase{"GameWithoutAName", "", false, {"play ", "pause ", "resume ", "stop "}},
        WatchCase{"PlayMapWithoutAName", "", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
