/*
 * Creates the ad object under the given parent and fills its ADS component from the ad network's
 * settings.
 */
#include "scene/AdManager.h"

#include "ads/ADS.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/GameObject.h"

using namespace zuv;

namespace scene {

GameObject* BuildAdManager(GameObject* parent) {
    const AdSettings& settings = AdNetwork::Get().settings();
    GameObject* object = GameObject::Create("ADS_OBJ", parent);
    auto* ads = object->AddComponent<ADS>();
    // These fields are filled only after AddComponent returns, so nothing run inside that call
    // sees them.
    ads->ID_AppID = settings.appId;
    ads->ID_Inter = settings.interstitialUnit;
    ads->ID_Reward = settings.rewardedUnit;
    ads->ID_TestDevice = settings.testDevice;
    ads->Keyword = settings.keyword;
    return object;
}

}  // namespace scene
