/*
 * Takes one counting component and one tween through headless frames. The component sits on an
 * object that is inactive at first, which separates what activation triggers from what waits for a
 * frame.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Headless.h"
#include "platform/Tween.h"

using namespace zuv;

namespace {
struct Probe : Component {
    int awakes = 0, starts = 0, updates = 0, fixed = 0;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
};
}  // namespace

TEST(EngineSmoke, LifecycleAndTween) {
    Headless::Install();
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    EXPECT_EQ(p->awakes, 0);
    go->SetActive(true);
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(p->starts, 0);
    Headless::Frame();
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(p->updates, 1);
    // A frame lasts 1/60 s, so two fixed ticks per frame make 120 a second.
    EXPECT_EQ(p->fixed, 2);
    bool done = false;
    Tween::LocalMoveX(go->transform(), 10, 0.5f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Headless::RunSeconds(0.25);
    EXPECT_NEAR(go->transform().localPosition().x, 5, 1e-3);
    Headless::RunSeconds(0.25);
    EXPECT_TRUE(done);
    // Turning +z by -71 degrees about x gives y = sin 71 = 0.946 and z = cos 71 = 0.326.
    Quaternion q = Quaternion::Euler(-71, 0, 0);
    Vector3 f = q * Vector3{0, 0, 1};
    EXPECT_NEAR(f.y, 0.946, 1e-3);
    EXPECT_NEAR(f.z, 0.326, 1e-3);
    GameObject::Destroy(go);
    Headless::Frame();
    EXPECT_EQ(Engine::Get().objectCount(), 0u);
}
