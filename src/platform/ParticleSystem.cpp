/*
 * Play and Stop only set the flag that isPlaying() reports.
 */
#include "platform/ParticleSystem.h"

namespace zuv {

void ParticleSystem::Play() { playing = true; }

void ParticleSystem::Stop() { playing = false; }

}  // namespace zuv
