// What the player hears of the menu preview when a rewarded advertisement opens over it and
// closes again, recorded from the mixer's own output.
#include <gtest/gtest.h>

#include "ads/ADS.h"
#include "menu/MenuFixture.h"
#include "platform/ads/AdNetwork.h"
#include "platform/audio/Limiter.h"
#include "support/MixRecording.h"

using namespace zuv;

namespace {

class MenuSound : public menu_test::MenuFixture {
protected:
    void SetUp() override {
        AdNetwork::Get().Reset();
        AdSettings quick;
        quick.latency = 0.1;
        quick.show = 2.0;
        AdNetwork::Get().Configure(quick);
        AdNetwork::Get().SetLockstep(true);
        MenuFixture::SetUp();
        GameObject* object = GameObject::Create("ADS_OBJ");
        object->SetActive(false);
        ads = object->AddComponent<ADS>();
        ads->ID_AppID = quick.appId;
        ads->ID_Inter = quick.interstitialUnit;
        ads->ID_Reward = quick.rewardedUnit;
        ads->ID_TestDevice = quick.testDevice;
        object->SetActive(true);
    }
    void TearDown() override {
        MenuFixture::TearDown();
        AdNetwork::Get().Reset();
    }
    int Shown() const {
        int n = 0;
        for (const auto& e : events) n += e.value("ev", "") == "ad" && e.value("event", "") == "show";
        return n;
    }
    ADS* ads = nullptr;
};

TEST_F(MenuSound, ARewardedAdvertisementOverThePreviewHoldsAndResumesItWithoutAClick) {
    RunSeconds(4);  // the preview has faded in; the advertisements have loaded
    MixRecording mix;
    RunSeconds(0.5);
    ASSERT_TRUE(Press("Header/ButtonAds_DiamondMenu"));
    RunSeconds(3);  // two seconds of advertisement, then the preview again
    RunSeconds(1);
    ASSERT_EQ(Shown(), 1);
    EXPECT_EQ(Balance(), 20) << "the reward was paid";
    std::vector<MixRecording::Hold> holds = mix.Holds(1.0);
    ASSERT_EQ(holds.size(), 1u) << "the preview is held once, under the advertisement";
    EXPECT_LE(mix.StepAtHold(holds[0]), 0.05f);
    EXPECT_LE(mix.StepAtResume(holds[0]), 0.05f);
    EXPECT_NEAR(static_cast<double>(holds[0].backAt - holds[0].silentFrom) / AudioDevice::Frequency(), 2.0,
                0.1);
    EXPECT_LT(mix.Peak(), Limiter::kCeiling);
    EXPECT_GT(mix.Peak(), 0.1f) << "the preview was heard";
}

}  // namespace
