/*
 * Checks the smoothing function against a closed formula for one step from rest, then over
 * repeated steps. Velocity is passed by reference and carries the motion from step to step, so
 * each independent case starts it at zero.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"

using namespace zuv;

namespace {

// One step from rest: goal + (current - goal) * (1 + x) / (1 + x + 0.48 x^2 + 0.235 x^3), x = 2 dt /
// smoothTime.
float OneStepFromRest(float current, float goal, float smoothTime, float dt) {
    // With dt 1/60 and smoothTime 0.01, x is about 3.33 and the remaining share is 4.33 / 18.37,
    // about 0.24, so one step closes 76% of the gap.
    float x = 2 * dt / smoothTime;
    return goal + (current - goal) * (1 + x) / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

TEST(SmoothDamp, OneStepFromRestMatchesTheClosedForm) {
    struct Case {
        float current, goal, smoothTime, dt;
    };
    const Case cases[] = {{0, 100, 0.01f, 1.0f / 60}, {500, -20, 0.01f, 1.0f / 60},
                          {0, 100, 0.3f, 1.0f / 60},  {10, 10, 0.01f, 1.0f / 60},
                          {0, 1, 1.0f, 0.5f},         {-3, 7, 0.1f, 1.0f / 120}};
    for (const Case& c : cases) {
        float velocity = 0;
        float got = Mathf::SmoothDamp(c.current, c.goal, velocity, c.smoothTime, c.dt);
        // The tolerance grows with the goal but does not drop below 0.001.
        EXPECT_NEAR(got, OneStepFromRest(c.current, c.goal, c.smoothTime, c.dt),
                    1e-3f * std::max(1.0f, std::fabs(c.goal)))
            << c.current << " -> " << c.goal;
    }
}

TEST(SmoothDamp, CameraSmoothingClosesAboutThreeQuartersOfTheGapPerFrame) {
    Vector3 velocity;
    Vector3 got = Mathf::SmoothDamp({0, 0, 0}, {0, 1000, -200}, velocity, 0.01f, 1.0f / 60);
    EXPECT_NEAR(got.y / 1000, 0.76f, 0.01f);
    EXPECT_NEAR(got.z / -200, 0.76f, 0.01f);
    EXPECT_EQ(got.x, 0);
}

TEST(SmoothDamp, RepeatedStepsSettleOnTheGoalWithoutOvershoot) {
    float position = 0, velocity = 0;
    // 120 steps of 1/60 s are 2 s, ten times the smoothing time, which is ample to settle.
    for (int i = 0; i < 120; ++i) {
        position = Mathf::SmoothDamp(position, 50, velocity, 0.2f, 1.0f / 60);
        ASSERT_LE(position, 50.0f);
    }
    EXPECT_NEAR(position, 50, 1e-2);
    // A step of no time leaves the position alone.
    velocity = 0;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 50, velocity, 0.2f, 0), 3.0f);
}
