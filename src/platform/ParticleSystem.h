// A burst of short-lived sprites (hits, stars, the win effect).
#pragma once

#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace zuv {

class ParticleSystem : public Component {
public:
    std::string sprite = "particle";
    Color startColor;
    int burstCount = 24;        // particles emitted by Play
    float lifetime = 0.6f;      // seconds
    float speed = 300;          // world units per second
    float startSize = 20;
    bool loop = false;          // emit again and again until Stop

    void Play();
    void Stop();                // no more particles; the live ones fade out
    bool isPlaying() const { return playing; }

private:
    bool playing = false;
    friend class ParticleRenderer;
};

}  // namespace zuv
