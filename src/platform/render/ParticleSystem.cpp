#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace zuv {
namespace {

std::vector<ParticleSystem*>& Systems() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

std::vector<ParticleSystem*>& ExistingSystems() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

}  // namespace

ParticleSystem::ParticleSystem() {
    ExistingSystems().push_back(this);
}

ParticleSystem::~ParticleSystem() {
    std::erase(ExistingSystems(), this);
}

const std::vector<ParticleSystem*>& ParticleSystem::every() {
    return ExistingSystems();
}

const std::vector<ParticleSystem*>& ParticleSystem::all() {
    return Systems();
}

// Room for one burst from the start, so that the first hit of a run does not allocate.
void ParticleSystem::Awake() {
    live.reserve(static_cast<size_t>(std::max(burstCount, 0)));
}

void ParticleSystem::OnEnable() {
    Systems().push_back(this);
}

void ParticleSystem::Play() {
    playing = true;
    sinceBurst = 0;
    Emit();
}

void ParticleSystem::Stop() {
    playing = false;
}

void ParticleSystem::OnDisable() {
    std::erase(Systems(), this);
    playing = false;
    live.clear();
}

float ParticleSystem::NextRandom() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
}

void ParticleSystem::Emit() {
    // Grow geometrically so that bursts on a playing level stop allocating after the first few.
    size_t needed = live.size() + static_cast<size_t>(std::max(burstCount, 0));
    if (needed > live.capacity()) live.reserve(std::max(needed, 2 * live.capacity()));
    Vector3 origin = transform().position();
    for (int i = 0; i < burstCount; ++i) {
        // A uniform direction on the sphere, at 50–100 % of the speed.
        float z = NextRandom() * 2.0f - 1.0f;
        float angle = NextRandom() * 2.0f * kPi;
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vector3 dir{r * std::cos(angle), r * std::sin(angle), z};
        live.push_back({origin, dir * (speed * (0.5f + 0.5f * NextRandom())), 0});
    }
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime();
    float drag = std::exp(-3.0f * dt);  // particles slow down as they spread
    for (Particle& p : live) {
        p.age += dt;
        p.position += p.velocity * dt;
        p.velocity = p.velocity * drag;
    }
    std::erase_if(live, [this](const Particle& p) { return p.age >= lifetime; });
    if (playing && loop && lifetime > 0) {
        sinceBurst += dt;
        if (sinceBurst >= lifetime) {
            sinceBurst -= lifetime;
            Emit();
        }
    }
    if (playing && !loop && live.empty()) playing = false;
}

}  // namespace zuv
