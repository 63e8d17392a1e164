// The three panels that end a run on the gameplay screen, as the scene lays them out: the continue
// offer CONTINUES, the win panel WINNER and the results panel ENDGAME, with their buttons bound to
// the gameplay screen's handlers. Each button object is named after its handler.
#pragma once

#include "platform/ui/Text.h"

class GAMEPLAY;

namespace scene {

// The progress store's two diamond totals that live on these panels.
struct ResultPanelLabels {
    zuv::Text* txtDiamondWin = nullptr;  // win panel
    zuv::Text* txtDiamondEnd = nullptr;  // results panel
};

// Builds the panels, inactive, as children of the screen's canvas object (call it before the
// loading overlay is made, so the overlay draws over them), sets the screen's panel fields and
// binds the buttons. The diamond totals go to DATA::instance when the store already exists;
// otherwise the caller hands the returned labels to it.
ResultPanelLabels BuildResultPanels(GAMEPLAY& screen);

}  // namespace scene
