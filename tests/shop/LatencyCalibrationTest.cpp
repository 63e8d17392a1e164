/*
 * Checks how a latency offset is measured from taps, proposed to the player, stored in
 * milliseconds and applied to the audio device in seconds. The median test feeds lists of offsets
 * straight to the calculation, while the scene tests press the real buttons and tap along with the
 * click track. A proposal changes nothing until it is kept; discarding it leaves the earlier
 * offset in force. The device's offset is set through a static call, so the scene tests put it
 * back to 0 when they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioDevice.h"
#include "shop/LatencyCalibration.h"
#include "shop/LatencySetting.h"
#include "ShopScene.h"

using namespace zuv;

namespace {

class LatencyCalibrationTest : public ShopScene {
protected:
    // Taps 8 times, each `late` frames after a click of the track (negative: before the next one).
    void TapAlong(int late) {
        LatencyCalibration& c = *LatencyCalibration::instance;
        size_t heard = 0;
        // The limit of 1800 frames, 30 seconds at 60 a second, lets a calibration that never ends
        // fail the caller's checks instead of hanging the test.
        for (int frame = 0; frame < 60 * 30 && c.isCalibrating(); ++frame) {
            Headless::Frame();
            std::vector<Trace::Event> clicks = Events("sound");
            if (clicks.size() == heard) continue;
            heard = clicks.size();
            // An early tap is timed from the click before it: the interval in frames, plus the
            // negative `late`. With -2 it lands two frames short of the next click.
            const int wait = late >= 0 ? late : static_cast<int>(std::lround(LatencyCalibration::kClickEvery * 60)) + late;
            // One frame fewer is waited because the tap itself is seen by the frame after Pointer.
            // For a wait of 3, two frames pass here and the third takes the press, 3/60 s = 50 ms
            // after the click.
            for (int i = 0; i < wait - 1; ++i) Headless::Frame();
            Headless::Pointer(Headless::Phase::Down, {540, 1300});
            Headless::Frame();
            Headless::Pointer(Headless::Phase::Up, {540, 1300});
        }
        // The loop may end with a release still queued, so one more frame takes it before the
        // caller presses a button.
        Headless::Frame();
    }
};

}  // namespace

// Stray taps must not shift the result, and scattered taps must give none at all: the fourth list
// has a plain median of 0.10, yet no offset is expected because too few taps lie close together.
TEST(LatencyCalibrationMedian, TakesTheMedianOfTheTapsThatAgree) {
    struct Case {
        const char* what;
        std::vector<double> offsets;
        std::optional<double> expected;
    } cases[] = {
        {"even", {0.040, 0.041, 0.039, 0.042, 0.038, 0.040, 0.043, 0.037}, 0.040},
        {"two stray taps left out", {0.030, 0.031, 0.029, 0.40, 0.032, -0.25, 0.028, 0.030}, 0.030},
        {"early taps", {-0.020, -0.018, -0.022, -0.021, -0.019, -0.020, -0.017, -0.023}, -0.020},
        {"no agreement", {0.0, 0.3, -0.2, 0.15, 0.45, -0.1, 0.25, 0.05}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<double> got = LatencyCalibration::MedianOffset(c.offsets);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 0.0015);
        }
    }
}

TEST_F(LatencyCalibrationTest, TappingAlongProposesTheOffsetAndKeepStoresAndAppliesIt) {
    OpenTab(settingsTab);
    Press("ButtonCalibrate");
    ASSERT_TRUE(Shown("CALIBRATE"));
    EXPECT_FALSE(Shown("CALIBRATE/Box/ButtonKeep"));
    TapAlong(3);  // 50 ms after each click
    LatencyCalibration& c = *LatencyCalibration::instance;
    ASSERT_TRUE(c.proposed().has_value());
    EXPECT_NEAR(*c.proposed(), 0.05, 0.002);
    EXPECT_NE(c.txtCalibrate->text().find("+50 ms"), std::string::npos) << c.txtCalibrate->text();
    ASSERT_TRUE(Shown("CALIBRATE/Box/ButtonKeep"));
    Press("CALIBRATE/Box/ButtonKeep");
    EXPECT_FALSE(Shown("CALIBRATE"));
    EXPECT_EQ(Store().GetInt("KEY_LATENCY"), 50);
    EXPECT_NEAR(AudioDevice::LatencyOffset(), 0.05, 1e-9);
    ASSERT_TRUE(c.txtLatency);
    EXPECT_EQ(c.txtLatency->text(), "CALIBRATE LATENCY (+50 ms)");

    // A new launch applies the stored offset again.
    AudioDevice::SetLatencyOffset(0);
    // The device was zeroed just before, so the 0.05 read after Launch has to come from the stored
    // 50.
    Engine::Get().Reset();
    Launch();
    EXPECT_NEAR(AudioDevice::LatencyOffset(), 0.05, 1e-9);
    AudioDevice::SetLatencyOffset(0);
}

TEST_F(LatencyCalibrationTest, DiscardKeepsTheOffsetThatWasThereAndEarlyTapsCountBeforeTheirClick) {
    LatencySetting::instance->Set(12);
    OpenTab(settingsTab);
    Press("ButtonCalibrate");
    TapAlong(-2);  // two frames before each next click
    LatencyCalibration& c = *LatencyCalibration::instance;
    ASSERT_TRUE(c.proposed().has_value());
    // The tap is credited to the click that follows it, giving about -33 ms, rather than to the
    // one before, which would give nearly a whole interval.
    EXPECT_NEAR(*c.proposed(), -2.0 / 60, 0.002);
    Press("CALIBRATE/Box/ButtonDiscard");
    EXPECT_FALSE(Shown("CALIBRATE"));
    EXPECT_EQ(Store().GetInt("KEY_LATENCY"), 12);
    EXPECT_NEAR(AudioDevice::LatencyOffset(), 0.012, 1e-9);
    AudioDevice::SetLatencyOffset(0);
}

TEST_F(LatencyCalibrationTest, AStoredOffsetOutsideWhatCalibrationProposesIsKeptWithinIt) {
    // Stored values are milliseconds, so 9999 would be 9.999 s and is held to 0.5. Zero comes
    // last, after -0.5 was applied, so it also shows that the previous offset does not linger.
    for (auto [stored, applied] : {std::pair{9999, 0.5}, std::pair{-9999, -0.5}, std::pair{0, 0.0}}) {
        SCOPED_TRACE(stored);
        Store().SetInt("KEY_LATENCY", stored);
        Engine::Get().Reset();
        Launch();
        EXPECT_NEAR(AudioDevice::LatencyOffset(), applied, 1e-9);
    }
    AudioDevice::SetLatencyOffset(0);
}
