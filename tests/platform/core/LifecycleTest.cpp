/*
 * Drives the engine frame by frame with no window and checks what objects and components see:
 * callback order, activation, destruction, physics ticks, triggers, prefabs, scenes and posted
 * actions. The fixture installs a fresh headless engine before each test, and some tests install
 * another midway to start again from nothing. Probes append callback names to a shared journal,
 * which is compared with an expected list, so both the order and the number of callbacks count.
 * Most tests set objects up, run one or more frames and then read the journal, counters or
 * references.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/core/BoxCollider.h"
#include "platform/core/Engine.h"
#include "platform/app/Headless.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Probe.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

using namespace zuv;
using zuv::test::Probe;
using Journal = std::vector<std::string>;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    // Installing replaces the engine's state, so objects, queued actions and the clock start
    // afresh. Raw object pointers from before an install must not be used after it.
    void SetUp() override { Headless::Install(); }
    // Registered prefabs are cleared separately here, so a builder registered by one test is not
    // found by the next.
    void TearDown() override { Prefabs::Clear(); }
    // Probes hold a plain pointer to this journal, so it has to outlive any frame in which they
    // can still write to it.
    Journal journal;
};

}  // namespace

TEST_F(LifecycleTest, CreationStepRunsInsideActivationAndStartBeforeTheNextTick) {
    GameObject* object = GameObject::Create("manager");
    // Deactivated before the component is added; otherwise Awake and OnEnable would run inside
    // AddComponent and the zero count below would fail.
    object->SetActive(false);
    auto* probe = object->AddComponent<Probe>(&journal, "p");
    EXPECT_EQ(probe->awakes, 0);

    object->SetActive(true);
    EXPECT_EQ(journal, (Journal{"p.Awake", "p.OnEnable"}));

    // Start comes in the frame rather than in SetActive, ahead of the first physics tick. A
    // default frame of 1/60 s holds two ticks of 1/120 s, hence two FixedUpdate entries before one
    // Update.
    Headless::Frame();
    EXPECT_EQ(journal,
              (Journal{"p.Awake", "p.OnEnable", "p.Start", "p.FixedUpdate", "p.FixedUpdate", "p.Update"}));

    // Later activations only enable: creation and first activation happen once.
    object->SetActive(false);
    object->SetActive(true);
    Headless::Frame();
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(probe->starts, 1);
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(probe->disables, 1);
    EXPECT_EQ(probe->updates, 2);
}

// AddComponent returns with Awake and OnEnable already done, so fields assigned through the
// returned pointer come too late for them. Start still waits for a frame.
TEST_F(LifecycleTest, ComponentAddedToAnActiveObjectWakesAtOnce) {
    GameObject* object = GameObject::Create("o");
    auto* probe = object->AddComponent<Probe>();
    EXPECT_EQ(probe->awakes, 1);
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(probe->starts, 0);
}

TEST_F(LifecycleTest, ActiveInHierarchyIsTheObjectsFlagAndAllItsAncestors) {
    struct Case {
        bool root, middle, leaf;
    };
    const Case cases[] = {{true, true, true},  {false, true, true},  {true, false, true},
                          {true, true, false}, {false, false, true}, {false, false, false}};
    for (const Case& c : cases) {
        // Each case needs its own engine, or objects and ticks of the previous case would run in
        // this one's frame.
        Headless::Install();
        GameObject* root = GameObject::Create("root");
        GameObject* middle = GameObject::Create("middle", root);
        GameObject* leaf = GameObject::Create("leaf", middle);
        // The probe is added while all three objects are active, so it has been enabled once
        // before any flag changes. An inactive result therefore has to show a matching disable.
        auto* probe = leaf->AddComponent<Probe>();
        root->SetActive(c.root);
        middle->SetActive(c.middle);
        leaf->SetActive(c.leaf);
        bool expected = c.root && c.middle && c.leaf;
        EXPECT_EQ(leaf->activeInHierarchy(), expected) << c.root << c.middle << c.leaf;
        EXPECT_EQ(leaf->activeSelf(), c.leaf);
        EXPECT_EQ(middle->activeInHierarchy(), c.root && c.middle);
        Headless::Frame();
        EXPECT_EQ(probe->updates, expected ? 1 : 0);
        // The difference tells whether the probe is enabled now. With the flags false, true, true
        // it is enabled once and disabled once, giving 0; with all true it is 1 - 0.
        EXPECT_EQ(probe->enables - probe->disables, expected ? 1 : 0);
    }
}

TEST_F(LifecycleTest, ObjectsWokenUnderAnInactiveParentWaitForIt) {
    GameObject* panel = GameObject::Create("panel");
    panel->SetActive(false);
    // The button's own flag is on, but its parent is inactive, so adding the probe must not wake
    // it and a whole frame passes without Awake.
    GameObject* button = GameObject::Create("button", panel);
    auto* probe = button->AddComponent<Probe>();
    Headless::Frame();
    EXPECT_EQ(probe->awakes, 0);
    panel->SetActive(true);
    EXPECT_EQ(probe->awakes, 1);
    // Deactivated again before the frame: no Start until it is active at a frame.
    panel->SetActive(false);
    Headless::Frame();
    EXPECT_EQ(probe->starts, 0);
    panel->SetActive(true);
    Headless::Frame();
    EXPECT_EQ(probe->starts, 1);
    EXPECT_EQ(probe->updates, 1);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* item = GameObject::Create("item");
    auto* probe = item->AddComponent<Probe>();
    Headless::Frame();
    // Moving the item changes only its state in the hierarchy: its own flag stays on, and
    // OnDisable runs inside SetParent without waiting for a frame.
    item->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(item->activeInHierarchy());
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(probe->disables, 1);
    Headless::Frame();
    // A null parent makes the item a root again, which enables it at once. Of the three frames in
    // this test the middle one is spent hidden, so two updates are counted.
    item->transform().SetParent(nullptr);
    EXPECT_EQ(probe->enables, 2);
    Headless::Frame();
    EXPECT_EQ(probe->updates, 2);
}

// A parent ticks before its children, and a child's whole subtree before the next sibling. All
// FixedUpdate calls of a tick finish before the first Update.
TEST_F(LifecycleTest, TicksRunInHierarchyOrder) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* a1 = GameObject::Create("a1", a);
    GameObject* a2 = GameObject::Create("a2", a);
    GameObject* a11 = GameObject::Create("a11", a1);
    // The components are added in an order that differs from the hierarchy, so a tick list kept in
    // order of addition would fail. Only the first element names the pair type; the braces after
    // it convert to that type.
    for (auto [object, tag] : {std::pair{b, "b"}, {a2, "a2"}, {a11, "a11"}, {a, "a"}, {a1, "a1"}})
        object->AddComponent<Probe>(&journal, tag);
    // This first frame uses up the Start calls, and clearing the journal afterwards leaves just
    // the ticks of the second frame.
    Headless::Frame();
    journal.clear();
    Engine::Get().settings.fixedDeltaTime = 1.0f / 60.0f;  // one physics tick per frame
    Headless::Frame();
    EXPECT_EQ(journal,
              (Journal{"a.FixedUpdate", "a1.FixedUpdate", "a11.FixedUpdate", "a2.FixedUpdate",
                       "b.FixedUpdate", "a.Update", "a1.Update", "a11.Update", "a2.Update", "b.Update"}));
}

// The tick lists walk only the children active in the hierarchy; hiding, showing, re-parenting and
// destroying them must keep the ticks in sibling order all the same.
TEST_F(LifecycleTest, TicksKeepSiblingOrderAsChildrenAreHiddenShownAndMoved) {
    GameObject* root = GameObject::Create("root");
    GameObject* other = GameObject::Create("other");
    std::vector<GameObject*> kids;
    for (const char* tag : {"k0", "k1", "k2", "k3"}) {
        kids.push_back(GameObject::Create(tag, root));
        kids.back()->AddComponent<Probe>(&journal, tag);
    }
    // Runs one frame and returns the tags of the probes that had an Update, in order. Every call
    // advances the engine, so calls cannot be added or dropped freely.
    auto updates = [&] {
        journal.clear();
        Headless::Frame();
        Journal ticks;
        // The dot in the suffix matters: it keeps "k1.Update" and rejects "k1.FixedUpdate". The
        // text before the first dot is the tag, here "k1".
        for (const std::string& line : journal)
            if (line.ends_with(".Update")) ticks.push_back(line.substr(0, line.find('.')));
        return ticks;
    };
    Headless::Frame();
    kids[2]->SetActive(false);
    kids[0]->SetActive(false);
    EXPECT_EQ(updates(), (Journal{"k1", "k3"}));
    // The children come back in the reverse of their sibling order, so simply appending each shown
    // child to the tick list would give k1, k3, k2, k0.
    kids[2]->SetActive(true);
    kids[0]->SetActive(true);
    EXPECT_EQ(updates(), (Journal{"k0", "k1", "k2", "k3"}));
    root->SetActive(false);
    // Hidden while its parent is already inactive, so k1 sees no change in the hierarchy at this
    // moment. Showing the root again must still leave it out.
    kids[1]->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(updates(), (Journal{"k0", "k2", "k3"}));
    // A child moved away and back becomes the last sibling; one under an inactive parent stops.
    kids[0]->transform().SetParent(&other->transform());
    kids[0]->transform().SetParent(&root->transform());
    kids[1]->SetActive(true);
    EXPECT_EQ(updates(), (Journal{"k1", "k2", "k3", "k0"}));
    other->SetActive(false);
    // Moving k3 under the inactive object stops its ticks, although its own flag stays on.
    kids[3]->transform().SetParent(&other->transform());
    GameObject::Destroy(kids[2]);
    // Destruction waits for the end of the frame, so k2 still ticks in this one. Without the extra
    // frame it would appear in the next list.
    Headless::Frame();
    EXPECT_EQ(updates(), (Journal{"k1", "k0"}));
    // k3 now comes last because its new parent is a root that follows the first root, and the
    // whole first tree ticks before it.
    other->SetActive(true);
    EXPECT_EQ(updates(), (Journal{"k1", "k0", "k3"}));
}

namespace {

// The part before the await runs inside StartRoutine, the rest on a later frame. The routine keeps
// only the pointer, so the journal has to outlive it.
Routine JournalSteps(Journal* journal) {
    journal->push_back("routine first step");
    co_await NextFrame();
    journal->push_back("routine");
}

// On its first frame tick, sets up one of each kind of deferred work to show where each runs.
struct FrameOrderProbe : Component {
    Journal* journal = nullptr;
    // Must be set before the first frame. It dangles once that frame has ended, which is why later
    // updates return before touching it.
    GameObject* doomed = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        journal->push_back("Update " + std::to_string(frame));
        if (frame != 1) return;
        StartRoutine("steps", JournalSteps(journal));
        // The callbacks copy the journal pointer instead of capturing the component, so they do
        // not depend on the component when they run. With a delay of 0 the call still waits until
        // the updates are over, but falls in the same frame.
        Invoke("call", 0, [j = journal] { j->push_back("delayed call"); });
        Tween::LocalMoveX(transform(), 1, 0).OnComplete([j = journal] { j->push_back("tween completion"); });
        MainThread::Post([j = journal] { j->push_back("main-thread action"); });
        GameObject::Destroy(doomed);
        // Destroy only marks the object, so it is still linked to its parent here and reading its
        // transform is valid until the frame ends.
        journal->push_back(doomed->transform().parent() ? "still a child" : "gone");
    }
};

}  // namespace

TEST_F(LifecycleTest, FrameRunsItsStepsInOrderAndDestroysAtTheEnd) {
    GameObject* object = GameObject::Create("o");
    GameObject* doomed = GameObject::Create("doomed", object);
    GameObject* grandchild = GameObject::Create("grandchild", doomed);
    auto* order = object->AddComponent<FrameOrderProbe>();
    order->journal = &journal;
    order->doomed = doomed;
    doomed->AddComponent<Probe>(&journal, "doomed");
    grandchild->AddComponent<Probe>(&journal, "grandchild");
    // These references are taken while the objects live and checked after the frame, when the raw
    // pointers may no longer be followed.
    ObjectRef<GameObject> doomedRef(doomed);
    ObjectRef<Probe> grandchildProbe(grandchild->GetComponent<Probe>());
    // One physics tick per frame keeps the expected journal short. Clearing it next drops the
    // Awake and OnEnable entries written while the probes were added.
    Engine::Get().settings.fixedDeltaTime = 1.0f / 60.0f;
    journal.clear();

    Headless::Frame();
    // Later components still tick in the frame in which the object was marked.
    EXPECT_EQ(journal, (Journal{"doomed.Start", "grandchild.Start", "doomed.FixedUpdate",
                                "grandchild.FixedUpdate", "Update 1", "routine first step", "still a child",
                                "doomed.Update", "grandchild.Update", "delayed call", "tween completion",
                                "main-thread action", "doomed.OnDisable", "grandchild.OnDisable",
                                "grandchild.OnDestroy", "doomed.OnDestroy"}));
    // Teardown at the end of the frame disables from the parent down but destroys from the child
    // up, so a child's OnDestroy runs while its parent has not had its own yet. Destroying the
    // parent takes the grandchild along, leaving one object.
    EXPECT_EQ(object->transform().childCount(), 0);
    EXPECT_FALSE(doomedRef);
    EXPECT_FALSE(grandchildProbe);
    EXPECT_EQ(Engine::Get().objectCount(), 1u);

    journal.clear();
    Headless::Frame();
    // The routine resumes after the updates, in the frame following its start. The delayed call,
    // tween completion and posted action were each used up in the first frame and do not repeat.
    EXPECT_EQ(journal, (Journal{"Update 2", "routine"}));
}

TEST_F(LifecycleTest, ObjectRefEmptiesOnDestructionAndIsNotRevivedBySlotReuse) {
    GameObject* first = GameObject::Create("first");
    ObjectRef<Transform> ref(&first->transform());
    ObjectRef<Probe> probeRef(first->AddComponent<Probe>());
    EXPECT_EQ(ref.get(), &first->transform());
    // Marking and emptying are separate: isDestroyed turns true at once, while references to the
    // object, its transform and its components stay filled until the frame ends.
    GameObject::Destroy(first);
    EXPECT_TRUE(ref) << "alive until the end of the frame";
    EXPECT_TRUE(first->isDestroyed());
    Headless::Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probeRef);

    GameObject* second = GameObject::Create("second");  // likely takes the freed slot
    // Checked again after a new object exists, since a reference that compared only the slot or
    // address could come alive and point at the newcomer.
    EXPECT_FALSE(ref);
    EXPECT_EQ(ObjectRef<GameObject>(second).get(), second);
    EXPECT_FALSE(ObjectRef<GameObject>());
}

TEST_F(LifecycleTest, PhysicsTicksSpendTheFrameTimeInFixedSteps) {
    struct Case {
        double frame;
        int frames;
        int ticks;
    };
    // Ticks are 1/120 s, so 6 frames of 1/60 s make 0.1 s and 12 ticks. At 1/240 s a frame holds
    // half a tick and at 1/90 s one and a third, so the unspent time has to carry over to reach 4
    // and 12.
    const Case cases[] = {{1.0 / 60, 6, 12}, {1.0 / 30, 3, 12}, {1.0 / 240, 8, 4}, {1.0 / 90, 9, 12}};
    for (const Case& c : cases) {
        Headless::Install(c.frame);
        GameObject* object = GameObject::Create("o");
        auto* probe = object->AddComponent<Probe>();
        Headless::Frames(c.frames);
        EXPECT_EQ(probe->fixedUpdates, c.ticks) << "frame " << c.frame;
    }
}

namespace {

struct ClockProbe : Component {
    std::vector<float> fixedDeltas;
    std::vector<double> fixedTimes;
    // Reads the clock from inside a tick, where it is expected to show the tick's step and time
    // instead of the frame's.
    void FixedUpdate() override {
        fixedDeltas.push_back(Time::deltaTime());
        fixedTimes.push_back(Time::time());
    }
};

}  // namespace

TEST_F(LifecycleTest, PhysicsTicksSeeTheFixedStepAndTheirOwnTime) {
    auto* probe = GameObject::Create("o")->AddComponent<ClockProbe>();
    Headless::Frame();
    Headless::Frame();
    // Once the frame is over the clock must be back on frame values: a time of 2/60 s and a step
    // of 1/60 s, not the tick's 1/120 s.
    EXPECT_DOUBLE_EQ(Time::time(), 2.0 / 60);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);
    // Two frames of two ticks give four samples, and the check stops the test before the loop can
    // index past the end. The expected times are 1/120, 2/120, 3/120 and 4/120 s.
    ASSERT_EQ(probe->fixedTimes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(probe->fixedDeltas[i], 1.0f / 120);
        EXPECT_NEAR(probe->fixedTimes[i], (i + 1) / 120.0, 1e-6);
    }
}

TEST_F(LifecycleTest, StalledFrameIsCaughtUpAQuarterSecondAtATime) {
    auto* probe = GameObject::Create("o")->AddComponent<Probe>();
    // Only 0.25 s is spent, which is 30 ticks of 1/120 s; the other 0.75 s is kept as backlog.
    Engine::Get().Frame(1.0);  // a one-second stall
    EXPECT_NEAR(Time::time(), 0.25, 1e-9);
    EXPECT_NEAR(Time::deltaTime(), 0.25, 1e-6);
    EXPECT_EQ(probe->fixedUpdates, 30);
    // The backlog is now 0.75 s plus this frame's 1/60 s, of which another 0.25 s is spent. After
    // two more such frames 3/60 s is left over, and the fifth frame spends it with its own 1/60 s.
    Engine::Get().Frame(1.0 / 60);
    EXPECT_NEAR(Time::deltaTime(), 0.25, 1e-6);
    Headless::Frames(3);
    // The stall is made up and the clock is back on the wall clock's time.
    EXPECT_NEAR(Time::time(), 1.0 + 4.0 / 60, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), 4.0 / 60, 1e-6);  // the last of the backlog with this frame's own
    Headless::Frame();
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 60, 1e-6);
    // In all 1 s and five frames of 1/60 s have passed: 120 ticks for the stall and two for each
    // frame, with none lost to the cap.
    EXPECT_EQ(probe->fixedUpdates, 120 + 5 * 2);
}

TEST_F(LifecycleTest, TriggerReportsABodyOnceWhenItStartsToOverlap) {
    GameObject* segment = GameObject::Create("segment");
    auto* trigger = segment->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {100, 100, 100};
    auto* segmentProbe = segment->AddComponent<Probe>();
    GameObject* ball = GameObject::Create("ball");
    ball->AddComponent<BoxCollider>()->size = {10, 10, 10};
    auto* ballProbe = ball->AddComponent<Probe>();
    // The ball is moved away before the first frame, because both objects are created in the same
    // place and would otherwise be reported at once.
    ball->transform().SetPosition({0, -200, 0});

    Headless::Frame();
    EXPECT_TRUE(segmentProbe->triggeredBy.empty());
    ball->transform().SetPosition({0, -50, 0});  // edges touch: counts as overlap
    Headless::Frame();
    ASSERT_EQ(segmentProbe->triggeredBy, std::vector<GameObject*>{ball});
    // Both sides are told, each with the other object as argument, although only the segment's
    // collider is a trigger.
    EXPECT_EQ(ballProbe->triggeredBy, std::vector<GameObject*>{segment});
    Headless::Frames(3);
    EXPECT_EQ(segmentProbe->triggeredBy.size(), 1u) << "staying inside reports nothing";

    ball->transform().SetPosition({0, 200, 0});
    // A frame has to pass with the ball outside, or the engine would see it inside before and
    // after and report no new entry.
    Headless::Frame();
    ball->transform().SetPosition({0, 0, 0});
    Headless::Frame();
    EXPECT_EQ(segmentProbe->triggeredBy.size(), 2u) << "entering again reports again";

    // An inactive trigger reports nothing.
    ball->transform().SetPosition({0, 200, 0});
    Headless::Frame();
    // The segment is hidden while the ball is outside, so the move that follows would be a fresh
    // entry if the trigger were active.
    segment->SetActive(false);
    ball->transform().SetPosition({0, 0, 0});
    Headless::Frame();
    EXPECT_EQ(segmentProbe->triggeredBy.size(), 2u);
}

TEST_F(LifecycleTest, TriggerScalesWithTheObject) {
    GameObject* segment = GameObject::Create("segment");
    // Neither collider is given a size, so the only enlargement between the segment and the ball
    // at x = 4 is this scale.
    segment->transform().SetLocalScale({10, 10, 10});
    auto* trigger = segment->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    auto* probe = segment->AddComponent<Probe>();
    GameObject* ball = GameObject::Create("ball");
    ball->AddComponent<BoxCollider>();
    ball->transform().SetPosition({4, 0, 0});
    Headless::Frame();
    EXPECT_EQ(probe->triggeredBy.size(), 1u);
}

namespace {

// Reads a reference that the prefab's builder wires after creating the components.
struct Wired : Component {
    ObjectRef<GameObject> partner;
    bool partnerSetInAwake = false;
    // Stores what Awake saw, so the test can tell a reference wired before Awake from one wired
    // later.
    void Awake() override { partnerSetInAwake = static_cast<bool>(partner); }
};

}  // namespace

// The builder assigns the partner after AddComponent returns, which on an ordinary active object
// would be after Awake. Instantiate has to hold back waking until the builder has finished.
TEST_F(LifecycleTest, PrefabClonesAtAPoseAndWakesOnceWired) {
    Prefabs::Register("Node_0_1", [] {
        GameObject* root = GameObject::Create("Node");
        GameObject* on = GameObject::Create("NodeOn", root);
        on->transform().SetLocalPosition({0, 0, -5});
        root->AddComponent<Wired>()->partner = on;
        return root;
    });
    GameObject* level = GameObject::Create("level");
    level->transform().SetPosition({0, 1000, 0});

    GameObject* tile =
        Prefabs::Instantiate("Node_0_1", {30, 1200, 0}, Quaternion::Euler(0, 0, 90), &level->transform());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->transform().parent(), &level->transform());
    EXPECT_NEAR(tile->transform().position().x, 30, 1e-3);
    // The pose is given in world space: a world y of 1200 under a parent at 1000 leaves a local y
    // of 200.
    EXPECT_NEAR(tile->transform().localPosition().y, 200, 1e-3);
    EXPECT_NEAR(tile->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_TRUE(tile->GetComponent<Wired>()->partnerSetInAwake);

    // Runs the builder again, so the second copy has its own objects and keeps the child's offset
    // of -5.
    GameObject* second = Prefabs::Instantiate("Node_0_1");
    EXPECT_NE(second, tile);
    EXPECT_EQ(second->Find("NodeOn")->transform().localPosition().z, -5);

    Journal lines;
    Log::SetEcho(false);
    // The listener writes to a local vector, so it must be removed before that vector goes away.
    // Each line is copied into a string because the view need not outlive the call.
    int listener = Log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
    // An unknown name gives null and exactly one log line, so callers have to check the result.
    EXPECT_EQ(Prefabs::Instantiate("Missing"), nullptr);
    Log::RemoveListener(listener);
    Log::SetEcho(true);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(LifecycleTest, BuildModeWakesTheTreeInHierarchyOrderWhenItEnds) {
    Engine& engine = Engine::Get();
    // While building, components are added without waking. The child gets its probe first, yet the
    // root wakes first at the end, and each object is enabled before the next one awakes.
    engine.BeginBuild();
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child", root);
    child->AddComponent<Probe>(&journal, "child");
    root->AddComponent<Probe>(&journal, "root");
    EXPECT_TRUE(journal.empty());
    engine.EndBuild(root);
    EXPECT_EQ(journal, (Journal{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST_F(LifecycleTest, SceneLoadReplacesEveryObjectAtTheEndOfTheFrame) {
    Engine& engine = Engine::Get();
    int builds = 0;
    engine.RegisterScene("Gameplay", [&] {
        ++builds;
        GameObject::Create("GAMEPLAY");
    });
    GameObject* splash = GameObject::Create("splash");
    ObjectRef<GameObject> splashRef(splash);
    // Loading is only requested here; the old object lives on and the builder has not been run. At
    // the end of the frame the old objects go and the builder runs once.
    engine.LoadScene("Gameplay");
    EXPECT_TRUE(splashRef);
    Headless::Frame();
    EXPECT_FALSE(splashRef);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(engine.activeSceneName(), "Gameplay");
    ASSERT_EQ(engine.roots().size(), 1u);
    EXPECT_EQ(engine.roots()[0]->gameObject()->name(), "GAMEPLAY");
}

TEST_F(LifecycleTest, MainThreadRunsActionsFromOtherThreadsInOrderOnTheFrame) {
    std::thread worker([&] {
        // The index is captured by value because the action runs long after the loop variable is
        // gone. Posting only queues, so the journal is untouched by the worker and is written in
        // the frame.
        for (int i = 0; i < 3; ++i) MainThread::Post([&, i] { journal.push_back(std::to_string(i)); });
    });
    worker.join();
    EXPECT_TRUE(journal.empty());
    Headless::Frame();
    EXPECT_EQ(journal, (Journal{"0", "1", "2"}));

    // A reset drops what was queued for the old objects.
    MainThread::Post([&] { journal.push_back("stale"); });
    Headless::Install();
    Headless::Frame();
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(LifecycleTest, RandomRangeIsHalfOpenAndRepeatsForASeed) {
    std::vector<int> first, second;
    bool seen[4] = {};
    Random::Seed(7);
    for (int i = 0; i < 400; ++i) {
        int v = Random::Range(0, 4);
        // These checks come before the value is used as an index into the four flags.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        seen[v] = true;
        first.push_back(v);
    }
    Random::Seed(7);
    for (int i = 0; i < 400; ++i) second.push_back(Random::Range(0, 4));
    // Reseeding with the same number must replay all 400 draws, not just the first few.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // The upper bound is excluded, so -210 is the only value in this range. An empty range such as
    // 5 to 5 returns its lower bound.
    EXPECT_EQ(Random::Range(-210, -209), -210);
    EXPECT_EQ(Random::Range(5, 5), 5);
}
