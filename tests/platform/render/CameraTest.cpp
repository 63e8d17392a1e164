#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/input/Input.h"

using namespace zuv;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct CameraTest : testing::Test {
    Camera* camera = nullptr;
    void SetUp() override {
        Headless::Install();
        GameObject* go = GameObject::Create("Camera");
        // The run's camera: behind and above the ball, looking forward and 19 degrees down.
        go->transform().SetPosition({30, -700, -300});
        go->transform().SetEulerAngles({-71, 0, 0});
        camera = go->AddComponent<Camera>();
    }
    void TearDown() override { Engine::Get().Reset(); }
};

}  // namespace

TEST_F(CameraTest, LooksForwardAndDownTheLane) {
    ExpectNear(camera->transform().forward(), {0, 0.946f, 0.326f}, 1e-3f);
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(CameraTest, PointOnTheForwardAxisIsAtTheScreenCentre) {
    for (Vector2 screen : {Vector2{1080, 1920}, Vector2{540, 960}, Vector2{1920, 1080}}) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        Vector3 world = camera->transform().position() + camera->transform().forward() * 1234.0f;
        Vector3 p = camera->WorldToScreenPoint(world);
        ExpectNear(p, {screen.x / 2, screen.y / 2, 1234.0f}, 0.05f);
    }
}

TEST_F(CameraTest, ScreenToWorldInvertsTheProjectionAtAnyDepth) {
    // Includes a landscape screen, where the camera draws into the letterboxed canvas area.
    for (Vector2 screen : {Vector2{1080, 1920}, Vector2{1920, 1080}}) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        for (Vector3 s : {Vector3{0, 0, 10}, Vector3{540, 300, 920}, Vector3{900, 1700, 5000}, Vector3{1000, 100, 2}}) {
            Vector3 world = camera->ScreenToWorldPoint(s);
            ExpectNear(camera->WorldToScreenPoint(world), s, 0.05f);
        }
    }
}

TEST_F(CameraTest, ScreenEdgesMatchTheFieldOfView) {
    // The top edge of the canvas area is half the vertical field of view above the forward axis.
    Screen::SetSize(1080, 1920);
    Vector3 top = camera->ScreenToWorldPoint({540, 1920, 100});
    Vector3 dir = (top - camera->transform().position()).Normalized();
    float cosAngle = Vector3::Dot(dir, camera->transform().forward());
    EXPECT_NEAR(std::acos(cosAngle) * kRad2Deg, camera->fieldOfView / 2, 0.01f);
    // Screen +y is the camera's up, which for this pitch points mostly to negative z (above the lane).
    EXPECT_LT(top.z - camera->ScreenToWorldPoint({540, 960, 100}).z, 0);
}
