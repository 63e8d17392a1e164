// Chains of tweens keep their own clock, and physics keeps exact step with the frames: what keeps
// the ball's landings on the beat over a whole song.
#include <gtest/gtest.h>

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

TEST_F(TweenChainTest, ATweenMadeByACompletionStartsWhereTheLastEnded) {
    Headless::Install(0.1);
    GameObject* o = GameObject::Create("Chain");
    Headless::Frame();
    double secondEnded = -1;
    // From the update at 0.2: the first half ends at 0.45, seen at 0.5 with 0.05 s over, which the
    // second half has behind it when it starts; it ends at 0.7 and not a frame later.
    Tween::MoveZ(o->transform(), 0, 0).OnComplete([&] {
        Tween::MoveZ(o->transform(), 10, 0.25f).OnComplete([&] {
            Tween::MoveZ(o->transform(), 0, 0.25f).OnComplete([&] { secondEnded = Time::time(); });
        });
    });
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

TEST_F(TweenChainTest, ATweenMadeInAFrameTickGetsNoExtraTimeInItsChain) {
    Headless::Install(0.1);
    GameObject* o = GameObject::Create("Chain");
    double ended = -1;
    Headless::Frame();  // t = 0.1; the first tween is made as a frame tick would make it
    Tween::MoveZ(o->transform(), 5, 0).OnComplete([&] {
        Tween::MoveZ(o->transform(), 0, 0.3f).OnComplete([&] { ended = Time::time(); });
    });
    Headless::Frames(5);
    EXPECT_NEAR(ended, 0.5, 1e-6);  // 0.3 s after 0.2, the update in which the first one ended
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
