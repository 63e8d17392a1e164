/*
 * Keeps the first player to wake as the shared instance until it is destroyed.
 */
#include "audio/MUSIC.h"
MUSIC* MUSIC::instance = nullptr;
void MUSIC::Awake() {
    if (!instance) instance = this;
}
MUSIC::~MUSIC() {
    if (instance == this) instance = nullptr;
}
