// A burst of short-lived sprites (hits, stars, the win effect). Particles fly out from the
// object's position in random directions, slow down, shrink and fade over their lifetime; they
// live in world space, so moving the object later does not drag them along.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace zuv {

struct Particle {
    Vector3 position;  // world
    Vector3 velocity;  // world units per second
    float age = 0;     // seconds
};

class ParticleSystem : public Component {
public:
    std::string sprite = "particle";
    Color startColor;
    int burstCount = 24;    // particles emitted by Play
    float lifetime = 0.6f;  // seconds
    float speed = 300;      // world units per second
    float startSize = 20;
    bool loop = false;     // emit again and again until Stop
    int sortingOrder = 0;  // as for sprites: higher orders draw over lower ones

    void Play();
    void Stop();  // no more particles; the live ones fade out
    bool isPlaying() const { return playing; }

    const std::vector<Particle>& particles() const { return live; }
    // 0 at birth, 1 at the end of life.
    float LifeFraction(const Particle& p) const { return lifetime > 0 ? p.age / lifetime : 1.0f; }

    ParticleSystem();
    ~ParticleSystem() override;
    static const std::vector<ParticleSystem*>& all();    // active in the hierarchy
    static const std::vector<ParticleSystem*>& every();  // active or not
    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Emit();
    float NextRandom();  // 0..1, the system's own sequence: effects never shift the game's randoms

    bool playing = false;
    float sinceBurst = 0;
    uint32_t seed = 0x9E3779B9u;
    std::vector<Particle> live;
    friend class ParticleRenderer;
};

}  // namespace zuv
