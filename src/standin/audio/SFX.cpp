/*
 * Keeps the first effects object to wake as the shared instance until it is destroyed.
 */
#include "audio/SFX.h"
SFX* SFX::instance = nullptr;
void SFX::Awake() {
    if (!instance) instance = this;
}
SFX::~SFX() {
    if (instance == this) instance = nullptr;
}
