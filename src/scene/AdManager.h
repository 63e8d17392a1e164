// The ad manager's object of the main scene, "ADS_OBJ", with the ids and request settings the ad
// network was configured with (content/settings.json and the command line).
#pragma once

namespace zuv {
class GameObject;
}

namespace scene {

zuv::GameObject* BuildAdManager(zuv::GameObject* parent);

}  // namespace scene
