// The song delivery as the "Gameplay" scene holds it: the ASSETBUNDLE manager and the download error
// panel "ErrorNetwork" over the gameplay screen's loading overlay.
#pragma once

#include "platform/core/GameObject.h"

class ASSETBUNDLE;
class GAMEPLAY;

namespace scene {

// ASSETBUNDLE on its own object "ASSETBUNDLE" under parent (a manager: it stays active while the
// screens switch), with level 1's packed song, wired to the screen's overlay, the screen's object as
// GAMEPLAYOBJ and menuRoot (may be empty) as MENUGAMEOBJ; and the panel "ErrorNetwork", inactive,
// as the screen's last child, holding "RetryButton" and "ButtonHome"; the overlay's cancel button.
// Inside a build or outside.
ASSETBUNDLE* BuildSongDelivery(zuv::GameObject* parent, GAMEPLAY& screen, zuv::GameObject* menuRoot);

// The loading overlay's "ButtonCancelDownload", hidden: the delivery shows it while a song downloads.
zuv::GameObject* BuildCancelDownload(zuv::GameObject* overlay, ASSETBUNDLE& bundle);

// The panel alone, for a screen of another shape.
zuv::GameObject* BuildErrorNetwork(zuv::GameObject* screen, ASSETBUNDLE& bundle);

}  // namespace scene
