// Marks one bar of the menu's spectrum display; the music player sizes the bar's rectangle.
// It has no state and no behaviour of its own.
#pragma once

#include "platform/core/Component.h"

class InfoWaveMusic : public zuv::Component {};
