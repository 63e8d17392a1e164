// Chains of tweens keep their own clock, and physics keeps exact step with the frames: what keeps
// the ball's landings on the beat over a whole song.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

using namespace zuv;

namespace {

class TweenChainTest : public ::testing::Test {
protected:
    void TearDown() override { Engine::Get().Reset(); }
};

struct TickCounter : Component {
    int ticks = 0;
    void FixedUpdate() override { ++ticks; }
};

// Makes a tween in its frame tick when told to, as game code does.
struct Maker : Component {
    std::function<void()> make;
    void Update() override {
        if (make) std::exchange(make, nullptr)();
    }
};

TEST_F(TweenChainTest, ATweenMadeByACompletionStartsWhereTheLastEnded) {
    Headless::Install(0.1);
    GameObject* o = GameObject::Create("Chain");
    auto* maker = o->AddComponent<Maker>();
    Headless::Frame();
    double secondEnded = -1;
    // Made in the frame tick at 0.2: the first half ends at 0.45, seen at 0.5 with 0.05 s over,
    // which the second half has behind it when it starts; it ends at 0.7 and not a frame later.
    maker->make = [&] {
      Tween::MoveZ(o->transform(), 0, 0).OnComplete([&] {
        Tween::MoveZ(o->transform(), 10, 0.25f).OnComplete([&] {
            Tween::MoveZ(o->transform(), 0, 0.25f).OnComplete([&] { secondEnded = Time::time(); });
        });
      });
    };
    Headless::Frames(8);
    EXPECT_NEAR(secondEnded, 0.7, 1e-6);
}

TEST_F(TweenChainTest, AChainOfInstantTweensEndsInOneUpdate) {
    Headless::Install(1.0 / 60.0);
    GameObject* o = GameObject::Create("Chain");
    int links = 0;
    std::function<void()> next = [&] {
        if (++links < 4) Tween::MoveZ(o->transform(), static_cast<float>(links), 0).OnComplete(next);
    };
    Tween::MoveZ(o->transform(), 0, 0).OnComplete(next);
    Headless::Frame();
    EXPECT_EQ(links, 4);
    EXPECT_FLOAT_EQ(o->transform().position().z, 3.0f);
}

// A tween's clock starts when it is made: in a frame tick, at that frame's time; between frames,
// at the last frame's time. A 0.3 s tween ends 0.3 s after that, seen on the first frame from then.
TEST_F(TweenChainTest, ATweenRunsFromTheTimeItIsMade) {
    struct Case {
        const char* where;
        bool inFrameTick;
        double dt;
        double ended;       // game time of the frame that sees the end
        double chainEnded;  // and of the one that sees the end of the next link, 0.3 s after it was due
    };
    const Case cases[] = {
        {"frame tick", true, 0.1, 0.5, 0.8},                    // made at 0.2, due 0.5
        {"between frames", false, 0.1, 0.4, 0.7},               // made after the frame at 0.1
        {"frame tick, off the grid", true, 0.07, 0.49, 0.77},   // made at 0.14, due 0.44, then 0.74
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Headless::Install(c.dt);
        GameObject* o = GameObject::Create("Chain");
        auto* maker = o->AddComponent<Maker>();
        double ended = -1, chainEnded = -1;
        auto make = [&] {
            Tween::MoveZ(o->transform(), 5, 0.3f).OnComplete([&] {
                ended = Time::time();
                Tween::MoveZ(o->transform(), 0, 0.3f).OnComplete([&] { chainEnded = Time::time(); });
            });
        };
        Headless::Frame();
        if (c.inFrameTick)
            maker->make = make;
        else
            make();
        Headless::Frames(12);
        EXPECT_NEAR(ended, c.ended, 1e-6);
        EXPECT_NEAR(chainEnded, c.chainEnded, 1e-6);
        Engine::Get().Reset();
    }
}

TEST_F(TweenChainTest, PhysicsTicksTwicePerFrameForAWholeSong) {
    Headless::Install(1.0 / 60.0);
    GameObject* o = GameObject::Create("Counter");
    auto* counter = o->AddComponent<TickCounter>();
    Headless::Frame();
    for (int frame = 0; frame < 60 * 200; ++frame) {
        int before = counter->ticks;
        Headless::Frame();
        ASSERT_EQ(counter->ticks - before, 2) << "frame " << frame;
    }
}

}  // namespace
