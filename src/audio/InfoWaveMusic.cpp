#include "audio/InfoWaveMusic.h"

// The bar has no behaviour of its own: the music player drives it (MUSIC::FixedUpdate).
