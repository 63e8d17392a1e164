#include <gtest/gtest.h>

#include <vector>

#include "platform/render/AppLifecycle.h"

using namespace zuv;

TEST(AppLifecycle, PausesWhileAnyReasonHoldsAndReportsEachChangeOnce) {
    AppLifecycle life;
    std::vector<bool> changes;
    life.onChanged = [&changes](bool paused) { changes.push_back(paused); };
    life.SetMinimised(true);      // minimised: paused
    life.SetHidden(true);         // still paused: no second report
    life.SetMinimised(false);     // still hidden
    EXPECT_TRUE(life.paused());
    life.SetHidden(false);        // back: resumed
    life.SetBackground(true);     // a phone call
    life.SetBackground(true);
    life.SetBackground(false);
    EXPECT_FALSE(life.paused());
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}
