/*
 * Drives tweens through simulated time and compares the tweened properties, the completion calls
 * and the number of live tweens with values worked out by hand. A test starts tweens, advances the
 * headless loop by frames or seconds, then reads the target. The default step is 1/60 s, so the
 * durations used mostly fall on whole frames and half-way values can be checked closely.
 * Completion callbacks write to locals or to a journal, which shows their order as well as their
 * number. Tweens that set no easing run with OutQuad, so tests that want simple proportions ask
 * for Linear.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/core/Tween.h"

using namespace zuv;

namespace {

// Stands in for the music source: a volume that tweens fade. The bases in this order put the
// component part at another address than the source itself.
struct Volume : AlphaTarget, Component {
    float volume = 0;
    int restarts = 0;
    // Fading reads and writes through this pair, so a fade can drive a plain number that has
    // nothing to do with colour.
    float GetAlpha() const override { return volume; }
    void SetAlpha(float v) override { volume = v; }
};

class TweenTest : public ::testing::Test {
protected:
    // Loops inside tests also call this to begin a case with a new object whose x is 0 again.
    void SetUp() override {
        Headless::Install();
        object = GameObject::Create("o");
    }
    Transform& tr() { return object->transform(); }
    float x() { return tr().localPosition().x; }
    // Replaced by each SetUp; the fixture does not delete it.
    GameObject* object = nullptr;
};

}  // namespace

TEST_F(TweenTest, EveryEasingAtZeroHalfAndOne) {
    struct Case {
        Ease ease;
        float half;
    };
    // The halves follow from the formulas at t = 0.5: InQuad 0.5^2 = 0.25, OutQuad 1 - 0.5^2 =
    // 0.75, OutSine sin(45 degrees) = 0.70711, InCirc 1 - sqrt(0.75) = 0.13397 and OutCirc
    // sqrt(0.75) = 0.86603.
    const Case cases[] = {{Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},     {Ease::OutQuad, 0.75f},
                          {Ease::InOutCubic, 0.5f}, {Ease::OutSine, 0.70711f}, {Ease::InCirc, 0.13397f},
                          {Ease::OutCirc, 0.86603f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-6);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-4);
        EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-6);

        // The same through a running tween: 0 -> 100 over 1 s, read at 0 s, 0.5 s and 1 s.
        SetUp();
        bool done = false;
        Tween::LocalMoveX(tr(), 100, 1).SetEase(c.ease).OnComplete([&] { done = true; });
        // Starting a tween with a duration leaves the value alone until a frame runs.
        EXPECT_EQ(x(), 0);
        Headless::RunSeconds(0.5);
        EXPECT_NEAR(x(), 100 * c.half, 1e-2);
        Headless::RunSeconds(0.5);
        // Compared exactly, unlike the half-way value: the end has to be the target itself,
        // without rounding left over from the interpolation.
        EXPECT_EQ(x(), 100);
        EXPECT_TRUE(done);
    }
}

TEST_F(TweenTest, CurveEasingFollowsItsHermiteKeys) {
    // Up to 1 at the middle, back to 0 at the end, flat tangents at every key.
    const AnimationCurve bump{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}};
    // Between the keys at 0 and 0.5 this is s = 0.5, where 3s^2 - 2s^3 = 0.75 - 0.25 = 0.5.
    EXPECT_NEAR(bump.Evaluate(0.25f), 0.5f, 1e-6);
    EXPECT_NEAR(bump.Evaluate(0.125f), 0.15625f, 1e-6);  // 3s^2 - 2s^3 at s = 0.25
    // Times outside the keys give the value of the nearest end key, which is 0 on both sides.
    EXPECT_NEAR(bump.Evaluate(-1), 0, 1e-6);
    EXPECT_NEAR(bump.Evaluate(2), 0, 1e-6);
    // A sloped key: value 0 with tangent 2 at t = 0, value 1 flat at t = 1.
    const AnimationCurve sloped{{{0, 0, 2, 2}, {1, 1, 0, 0}}};
    // At s = 0.5, h01 is 0.5 and h10 is s^3 - 2s^2 + s = 0.125, so the tangent of 2 adds 0.25.
    EXPECT_NEAR(sloped.Evaluate(0.5f), 0.5f + 0.25f, 1e-6);  // h01 + h10 * 2

    // A curve need not end at 1. This one peaks half-way, so x reaches 100 at 0.5 s and is back at
    // its start value when the tween ends.
    Tween::LocalMoveX(tr(), 100, 1).SetEase(bump);
    Headless::RunSeconds(0.5);
    EXPECT_NEAR(x(), 100, 1e-2);
    Headless::RunSeconds(0.5);
    EXPECT_NEAR(x(), 0, 1e-2);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Tween::LocalMoveX(tr(), 100, 1);
    Headless::RunSeconds(0.5);
    // OutQuad at half time is 1 - 0.5^2 = 0.75 of the way.
    EXPECT_NEAR(x(), 75, 1e-2);
}

TEST_F(TweenTest, EveryPropertyGoesFromItsCurrentValueToTheTarget) {
    GameObject* parent = GameObject::Create("parent");
    // The offset in z tells world tweens from local ones: moving to world z = 0 means going from
    // local 0 to local -10, with -5 half-way.
    parent->transform().SetPosition({0, 0, 10});
    GameObject* child = GameObject::Create("child", parent);
    Transform& c = child->transform();
    auto* image = child->AddComponent<Image>();
    auto* rect = child->AddComponent<RectTransform>();
    image->color.a = 1;
    rect->size = {100, 50};

    // start creates the tween and hands back its handle, and read picks the one component that is
    // checked at half time and at the end.
    struct Case {
        const char* name;
        std::function<TweenRef()> start;
        std::function<float()> read;
        float half, end;
    };
    const Case cases[] = {
        {"MoveX", [&] { return Tween::MoveX(c, 10, 1); }, [&] { return c.position().x; }, 5, 10},
        {"MoveY", [&] { return Tween::MoveY(c, 10, 1); }, [&] { return c.position().y; }, 5, 10},
        {"MoveZ world", [&] { return Tween::MoveZ(c, 0, 1); }, [&] { return c.localPosition().z; }, -5, -10},
        {"LocalMoveY", [&] { return Tween::LocalMoveY(c, -20, 1); }, [&] { return c.localPosition().y; }, -10,
         -20},
        {"LocalMoveZ", [&] { return Tween::LocalMoveZ(c, 4, 1); }, [&] { return c.localPosition().z; }, 2, 4},
        {"Scale uniform", [&] { return Tween::Scale(c, 0.0f, 1); }, [&] { return c.localScale().z; }, 0.5f,
         0},
        {"Scale per axis",
         [&] {
             // The explicit Vector3 picks the overload with one target per axis; x goes from 1 to
             // 3, so half-way is 2.
             return Tween::Scale(c, Vector3{3, 1, 1}, 1);
         },
         [&] { return c.localScale().x; }, 2, 3},
        {"Fade", [&] { return Tween::Fade(*image, 0, 1); }, [&] { return image->color.a; }, 0.5f, 0},
        {"Size",
         [&] {
             return Tween::Size(*rect, Vector2{100, 150}, 1);
         },
         [&] { return rect->size.y; }, 100, 150},
        {"LocalRotate",
         [&] {
             return Tween::LocalRotate(c, {0, 0, 90}, 1);
         },
         [&] { return c.localEulerAngles().z; }, 45, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one child, and each leaves its end value behind, so all properties go
        // back to their start values first.
        c.SetLocalPosition({});
        c.SetLocalScale({1, 1, 1});
        c.SetLocalEulerAngles({});
        image->color.a = 1;
        rect->size = {100, 50};
        // The easing is set on a tween that has already been made, before its first frame; with
        // the default easing the half-way values would be three quarters of the way.
        k.start().SetEase(Ease::Linear);
        Headless::RunSeconds(0.5);
        EXPECT_NEAR(k.read(), k.half, 1e-3);
        Headless::RunSeconds(0.5);
        EXPECT_NEAR(k.read(), k.end, 1e-4);
        // Tweens are looked up by the component they change, so the transform, the image and the
        // rect are asked separately.
        EXPECT_FALSE(Tween::IsTweening(&c) || Tween::IsTweening(image) || Tween::IsTweening(rect));
    }
}

TEST_F(TweenTest, FastRotationTakesTheShortWayOnEachAxis) {
    // From 350 to 10 the short way is +20 through 360, and from 10 to 350 it is -20 through 0.
    // Going straight between the numbers would pass 180 on both axes.
    tr().SetLocalEulerAngles({0, 350, 10});
    Tween::LocalRotate(tr(), {0, 10, 350}, 1).SetEase(Ease::Linear);
    Headless::RunSeconds(0.5);
    // The half-way angle may be reported as 360 or as 0; the remainder makes both read 0.
    EXPECT_NEAR(std::fmod(tr().localEulerAngles().y + 360, 360), 0, 1e-3);
    EXPECT_NEAR(tr().localEulerAngles().z, 0, 1e-3);
}

TEST_F(TweenTest, DelayWaitsThenStartsFromTheValueAtThatMoment) {
    tr().SetLocalX(10);
    Tween::LocalMoveX(tr(), 20, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Headless::RunSeconds(0.25);
    EXPECT_EQ(x(), 10);
    // The start value is read when the delay ends, not when the tween is made.
    tr().SetLocalX(0);  // moved by something else during the delay
    Headless::RunSeconds(0.75);
    // One second has passed, of which half was delay: half of the way from 0 to 20 is 10. A start
    // value kept from creation would give 15.
    EXPECT_NEAR(x(), 10, 1e-3);
    Headless::RunSeconds(0.5);
    EXPECT_EQ(x(), 20);
}

TEST_F(TweenTest, ZeroDurationAppliesAtOnceAndCompletesOnTheNextUpdate) {
    bool done = false;
    // The value is written during creation, but the callback is attached only after that call has
    // returned, so completion has to wait for an update to find it.
    TweenRef t = Tween::LocalMoveY(tr(), 1480, 0).OnComplete([&] { done = true; });
    EXPECT_EQ(tr().localPosition().y, 1480);
    EXPECT_FALSE(done);
    // The handle stays valid until the update that completes the tween, even though the value is
    // already final.
    EXPECT_TRUE(t.IsActive());
    Headless::Frame();
    EXPECT_TRUE(done);
    EXPECT_FALSE(t.IsActive());
    // A stale handle does nothing.
    t.SetEase(Ease::Linear).SetLoops(3).Kill(true);
}

TEST_F(TweenTest, LoopsRestartOrGoOnIncrementally) {
    struct Case {
        LoopType type;
        float atHalfOfSecondLoop, atEnd;
    };
    // At 1.5 s the second loop is half done: Restart goes from 0 to 10 again and reads 5, while
    // Incremental continues from 10 and reads 15. Three incremental loops of 10 end at 30.
    const Case cases[] = {{LoopType::Restart, 5, 10}, {LoopType::Incremental, 15, 30}};
    for (const Case& c : cases) {
        SetUp();
        int completions = 0;
        Tween::LocalMoveX(tr(), 10, 1).SetEase(Ease::Linear).SetLoops(3, c.type).OnComplete([&] {
            ++completions;
        });
        Headless::RunSeconds(1.5);
        EXPECT_NEAR(x(), c.atHalfOfSecondLoop, 1e-2);
        // The completion belongs to the whole run of loops, not to each loop.
        EXPECT_EQ(completions, 0);
        Headless::RunSeconds(1.5);
        EXPECT_EQ(x(), c.atEnd);
        EXPECT_EQ(completions, 1);
        // Another second shows that nothing goes on moving x or completes it again.
        Headless::RunSeconds(1);
        EXPECT_EQ(x(), c.atEnd);
    }
}

TEST_F(TweenTest, LoopsHandLeftoverTimeToTheNextLoop) {
    // A frame longer than one loop forces a loop boundary inside a frame, so the rest of the
    // frame's time has to count for the next loop.
    Headless::Install(0.2);
    object = GameObject::Create("o");
    Tween::LocalMoveX(tr(), 10, 0.15f).SetEase(Ease::Linear).SetLoops(-1);
    Headless::Frame();  // 0.2 s: 0.05 s into the second loop
    // 0.05 s of a 0.15 s loop is one third of the way to 10.
    EXPECT_NEAR(x(), 10.0f / 3, 1e-3);
    Headless::Frames(2);  // 0.6 s: exactly four loops
    // A time exactly on the boundary counts as the start of the next loop, so x reads 0 and not
    // 10.
    EXPECT_NEAR(x(), 0, 1e-3);
}

TEST_F(TweenTest, EndlessIncrementalRotationKeepsTurning) {
    // The ball's win spin: half a revolution about x per loop, z held at 90.
    GameObject* sphere = GameObject::Create("SpherePlayer");
    Transform& s = sphere->transform();
    s.SetLocalEulerAngles({0, 0, 90});
    Tween::LocalRotate(s, {180, 0, 90}, 0.25f, RotateMode::Fast)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // The angle is expected to grow without wrapping at 360: over 600 frames it gains 7200
    // degrees, and a jump anywhere would break the fixed step of 12.
    float previous = s.localEulerAngles().x;
    for (int frame = 1; frame <= 600; ++frame) {
        Headless::Frame();
        float now = s.localEulerAngles().x;
        ASSERT_NEAR(now - previous, 12, 1e-2) << "frame " << frame;  // 180 degrees per 15 frames
        previous = now;
    }
    EXPECT_TRUE(Tween::IsTweening(&s));
    // 10 s are 40 loops: back at the start pose; a quarter loop later, the forward axis points down the lane.
    Vector3 forward = s.forward();
    // 40 loops of 180 degrees are 20 whole turns, which leaves the forward axis on +z.
    EXPECT_NEAR(forward.z, 1, 1e-3);
    Headless::Frames(7);
    Headless::Frame();
    // A quarter turn falls between frames, so the comparison uses the angle after 8 frames: 8 * 12
    // = 96 degrees.
    Vector3 atQuarter = Quaternion::Euler(96, 0, 90) * Vector3{0, 0, 1};
    EXPECT_NEAR(s.forward().y, atQuarter.y, 1e-3);
    // With z at 90 the up axis lies along -x, the axis the spin turns about, so spinning does not
    // move it.
    EXPECT_NEAR(s.up().x, -1, 1e-3);  // the roll about z stays
}

TEST_F(TweenTest, SequenceOfFadesWithIntervalLoopsFromItsStart) {
    // The menu-music loop: up over 3 s, hold 10 s, down over 3 s, then again from the start.
    auto* source = object->AddComponent<Volume>();
    TweenRef seq = Tween::NewSequence();
    seq.Append(Tween::Fade(*source, 1, 3));
    // The delay counts from the end of the part before it: the fade down starts at 3 + 10 = 13 s
    // and ends at 16 s, which is the length of one pass. Its own completion runs once per pass.
    seq.Append(Tween::Fade(*source, 0, 3).SetDelay(10).OnComplete([source] { ++source->restarts; }));
    seq.SetLoops(-1, LoopType::Restart);

    struct Point {
        double at;
        float volume;
        int restarts;
    };
    // The fades use OutQuad, so half-way up is 0.75 and half-way down is 0.25. The points from 19
    // s on repeat the first pass shifted by 16 s.
    const Point points[] = {{0, 0, 0},        {1.5, 0.75f, 0}, {3, 1, 0},  {8, 1, 0},  {13, 1, 0},
                            {14.5, 0.25f, 0}, {16, 0, 1},      {19, 1, 1}, {29, 1, 1}, {32, 0, 2}};
    double now = 0;
    for (const Point& p : points) {
        // RunSeconds takes a length of time, not a point in time, so each step runs the
        // difference.
        Headless::RunSeconds(p.at - now);
        now = p.at;
        EXPECT_NEAR(source->volume, p.volume, 1e-3) << "at " << p.at;
        EXPECT_EQ(source->restarts, p.restarts) << "at " << p.at;
    }
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(TweenTest, SequenceRunsItsPartsInTurnAndThenCompletes) {
    std::vector<std::string> journal;
    TweenRef seq = Tween::NewSequence();
    seq.Append(
        Tween::LocalMoveX(tr(), 10, 1).SetEase(Ease::Linear).OnComplete([&] { journal.push_back("x"); }));
    // This gives x from 0 to 1 s, a pause until 1.5 s and y until 2.5 s.
    seq.AppendInterval(0.5f);
    seq.Append(
        Tween::LocalMoveY(tr(), 10, 1).SetEase(Ease::Linear).OnComplete([&] { journal.push_back("y"); }));
    seq.OnComplete([&] { journal.push_back("sequence"); });
    Headless::RunSeconds(1.25);
    // At 1.25 s the sequence is inside the pause: x has arrived and y has not begun.
    EXPECT_EQ(x(), 10);
    EXPECT_EQ(tr().localPosition().y, 0);
    Headless::RunSeconds(0.75);
    EXPECT_NEAR(tr().localPosition().y, 5, 1e-3);
    Headless::RunSeconds(0.5);
    // The last part's completion comes before that of the sequence, although both are due at the
    // same moment.
    EXPECT_EQ(journal, (std::vector<std::string>{"x", "y", "sequence"}));
    EXPECT_FALSE(seq.IsActive());
    // The parts have to be gone too, not just the sequence that held them.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithCompleteAppliesEndValuesAndRunsCompletions) {
    std::vector<std::string> journal;
    Tween::LocalMoveX(tr(), 10, 1).OnComplete([&] { journal.push_back("x"); });
    // Completing an incremental tween counts all of its loops, so y ends at 3 * 5 = 15 although it
    // is still in the first loop when killed.
    Tween::LocalMoveY(tr(), 5, 1).SetLoops(3, LoopType::Incremental).OnComplete([&] {
        journal.push_back("y");
    });
    // Still waiting out its delay when it is killed, yet it too is taken to its end value and its
    // callback runs.
    Tween::LocalMoveZ(tr(), 7, 1).SetDelay(5).OnComplete([&] { journal.push_back("z"); });
    Tween::LocalRotate(tr(), {180, 0, 0}, 1).SetLoops(-1, LoopType::Incremental).OnComplete([&] {
        journal.push_back("spin");
    });
    GameObject* other = GameObject::Create("other");
    Tween::LocalMoveX(other->transform(), 10, 1);
    Headless::RunSeconds(0.25);

    // The count includes the endless spin: it is removed like the others, but it has no end value
    // to apply and no completion to report.
    EXPECT_EQ(Tween::Kill(&tr(), true), 4);
    EXPECT_EQ(tr().localPosition(), (Vector3{10, 15, 7}));
    EXPECT_EQ(journal, (std::vector<std::string>{"x", "y", "z"})) << "the endless spin just stops";
    EXPECT_FALSE(Tween::IsTweening(&tr()));
    EXPECT_TRUE(Tween::IsTweening(&other->transform()));

    // Without completing, values stay where they are and nothing is called.
    Tween::LocalMoveX(tr(), 0, 1).SetEase(Ease::Linear).OnComplete([&] { journal.push_back("late"); });
    Headless::RunSeconds(0.5);
    EXPECT_EQ(Tween::Kill(&tr()), 1);
    Headless::RunSeconds(1);
    // x was half-way from 10 to 0 when the tween was killed, and it stays there.
    EXPECT_NEAR(x(), 5, 1e-3);
    EXPECT_EQ(journal.size(), 3u);
}

namespace {

// The tutorial hand: each leg's completion starts the next leg on the same transform.
struct Hand : Component {
    int legs = 0;
    float side = 250;
    void ShowTutorial() {
        ++legs;
        // Turned before use, so from 250 the first leg goes to -250, the second back to 250, and
        // so on.
        side = -side;
        // The callback uses this component, so the component has to exist for as long as a leg can
        // complete. The next leg starts from a completion, so the legs never nest on the call
        // stack while they play.
        Tween::LocalMoveX(transform(), side, 1).SetEase(Ease::InOutCubic).OnComplete([this] {
            ShowTutorial();
        });
    }
};

}  // namespace

TEST_F(TweenTest, KillWithCompleteAlsoRemovesTweensItsCompletionsStart) {
    auto* hand = object->AddComponent<Hand>();
    tr().SetLocalX(250);
    hand->ShowTutorial();
    Headless::RunSeconds(1.5);
    // The first leg ended at 1 s, and the second is half-way back to 250.
    EXPECT_EQ(hand->legs, 2);

    Tween::Kill(&tr(), true);
    EXPECT_EQ(x(), 250) << "the running leg ends at its end";
    EXPECT_EQ(hand->legs, 3) << "its completion started a new leg...";
    EXPECT_FALSE(Tween::IsTweening(&tr())) << "...which the same kill removed";
    // Long enough for the third leg to have carried x to -250, had it survived.
    Headless::RunSeconds(2);
    EXPECT_EQ(x(), 250);
    EXPECT_EQ(hand->legs, 3);
}

TEST_F(TweenTest, KillByTargetLeavesSequencesThatHoldItsTweens) {
    auto* source = object->AddComponent<Volume>();
    TweenRef loop = Tween::NewSequence();
    loop.Append(Tween::Fade(*source, 1, 3));
    loop.SetLoops(-1);
    int stopped = 0;
    // A second fade on the same source, outside the sequence, so the kill finds two fades on one
    // target.
    Tween::Fade(*source, 0, 1).OnComplete([&] { ++stopped; });
    Headless::RunSeconds(0.5);

    // The free-standing fade alone is counted and completed; the fade inside the sequence belongs
    // to the sequence and is left to it.
    EXPECT_EQ(Tween::Kill(source, true), 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(loop.IsActive());
    // The sequence has to be stopped through its own handle.
    loop.Kill();
    EXPECT_FALSE(loop.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, PauseAndPlayByTarget) {
    GameObject* other = GameObject::Create("other");
    Tween::LocalMoveX(tr(), 10, 1).SetEase(Ease::Linear);
    Tween::LocalMoveY(tr(), 10, 1).SetEase(Ease::Linear);
    Tween::LocalMoveX(other->transform(), 10, 1).SetEase(Ease::Linear);
    Headless::RunSeconds(0.25);
    // Pausing goes by target, so both tweens of this transform stop while the other object's tween
    // runs on.
    Tween::Pause(&tr());
    Headless::RunSeconds(0.5);
    EXPECT_NEAR(x(), 2.5f, 1e-3);
    EXPECT_NEAR(tr().localPosition().y, 2.5f, 1e-3);
    // The other tween has run for 0.75 s, which shows that time went on during the pause.
    EXPECT_NEAR(other->transform().localPosition().x, 7.5f, 1e-3);
    Tween::Play(&tr());
    Headless::RunSeconds(0.5);
    // Paused time does not count: 0.25 s before and 0.5 s after make 0.75 of the way.
    EXPECT_NEAR(x(), 7.5f, 1e-3);
    Headless::RunSeconds(0.25);
    EXPECT_EQ(x(), 10);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensQuietly) {
    GameObject* tile = GameObject::Create("tile");
    auto* image = tile->AddComponent<Image>();
    bool called = false;
    Tween::LocalMoveY(tile->transform(), -2000, 1).OnComplete([&] { called = true; });
    Tween::Fade(*image, 0, 1).OnComplete([&] { called = true; });
    // The target is held in three ways: by a tween on the transform, by one on a component, and by
    // a part inside a sequence. Destroying the object has to end all three without calling back.
    TweenRef seq = Tween::NewSequence();
    seq.Append(Tween::Scale(tile->transform(), 2.0f, 1));
    seq.OnComplete([&] { called = true; });
    Headless::RunSeconds(0.25);
    GameObject::Destroy(tile);
    // Well past the 0.75 s the tweens had left, so a completion that was merely late would show.
    Headless::RunSeconds(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CompletionCanStartAndKillTweens) {
    std::vector<std::string> journal;
    GameObject* other = GameObject::Create("other");
    // Lasts longer than the first tween, so it is still running when the callback kills it.
    TweenRef victim = Tween::LocalMoveX(other->transform(), 10, 1);
    Tween::LocalMoveX(tr(), 10, 0.5f).OnComplete([&] {
        journal.push_back("first");
        // The kill and the new tween both happen during an update, while the tweens are being
        // worked through, so the set of live tweens has to stand being changed at that point.
        victim.Kill();
        Tween::LocalMoveY(tr(), 10, 0.5f).OnComplete([&] { journal.push_back("second"); });
    });
    Headless::RunSeconds(1.1);  // the second starts on the update after the first ends
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(tr().localPosition().y, 10);
}

namespace {

// An empty string counts as digits, so callers check the length separately. The cast is needed
// because isdigit is undefined for negative char values.
bool IsDigitString(const std::string& s) {
    for (char ch : s)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
}

}  // namespace

TEST_F(TweenTest, NumberTextRevealsLeftToRightOverScrambledDigitsAndEndsExactly) {
    auto* label = object->AddComponent<Text>();
    label->SetText("0");
    bool done = false;
    Tween::Text(*label, "12345", 1).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    int changes = 0;
    // The revision tells whether the text was set to something new without keeping a copy of the
    // old string.
    uint32_t revision = label->revision();
    // Stops at frame 59, one before the end, so that the scrambled state is what the loop sees.
    for (int frame = 1; frame < 60; ++frame) {
        Headless::Frame();
        const std::string& shown = label->text();
        // The text has its final length from the first frame on, even though the label held a
        // single character before.
        ASSERT_EQ(shown.size(), 5u) << shown;
        ASSERT_TRUE(IsDigitString(shown)) << shown;
        // One second over five characters is 12 frames each: at frame 24 the first two have to
        // read 12, and the rest may be any digits.
        size_t revealed = static_cast<size_t>(frame / 12);  // a fifth of the time per character
        EXPECT_EQ(shown.substr(0, revealed), std::string("12345").substr(0, revealed)) << "frame " << frame;
        if (label->revision() != revision) ++changes;
        revision = label->revision();
    }
    EXPECT_GT(changes, 30) << "the unrevealed digits keep changing";
    Headless::Frame();
    EXPECT_EQ(label->text(), "12345");
    EXPECT_TRUE(done);
}

TEST_F(TweenTest, NumberTextKeepsRichTextMarkupWhole) {
    auto* label = object->AddComponent<Text>();
    const std::string goal = "<color=#FFD200>+</color>120";
    Tween::Text(*label, goal, 0.5f);  // default easing, rich text on
    // Half a second is 30 frames, so these 29 all come before the final text.
    for (int frame = 0; frame < 29; ++frame) {
        Headless::Frame();
        const std::string& shown = label->text();
        ASSERT_EQ(shown.size(), goal.size()) << shown;
        // The goal is laid out as a 15-character opening tag, the plus sign at index 15, the
        // closing tag at 16 to 23 and the digits from 24. Markup has to be whole in every frame,
        // or a broken tag would be drawn as text; the plus sign is not checked until the end.
        EXPECT_EQ(shown.substr(0, 15), "<color=#FFD200>") << shown;
        EXPECT_EQ(shown.substr(16, 8), "</color>") << shown;
        EXPECT_TRUE(IsDigitString(shown.substr(24))) << shown;
    }
    Headless::Frame();
    EXPECT_EQ(label->text(), goal);
}

TEST_F(TweenTest, NumberTextWithoutDurationOrScramblingEndsOnTheTarget) {
    auto* label = object->AddComponent<Text>();
    label->SetText("987");
    Tween::Text(*label, "42", 0);
    EXPECT_EQ(label->text(), "42");
    // The last two arguments keep rich text on and turn scrambling off, so characters not yet
    // revealed are left out and the text grows from empty.
    Tween::Text(*label, "1000", 1, true, false).SetEase(Ease::Linear);
    Headless::Frame();
    EXPECT_EQ(label->text(), "") << "nothing revealed yet";
    Headless::RunSeconds(0.5);
    // About 0.517 s have passed, and with a quarter second per character that reveals two of the
    // four.
    EXPECT_EQ(label->text(), "10");
    Headless::RunSeconds(0.5);
    EXPECT_EQ(label->text(), "1000");
}
