/*
 * Keeps two lists of raw, non-owning pointers: the constructor and destructor maintain the one of
 * existing sprites, OnEnable and OnDisable the one of enabled sprites.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

namespace zuv {
namespace {

// A function-local static is built on first use, whatever the order of static initialisation.
std::vector<SpriteRenderer*>& Sprites() {
    static std::vector<SpriteRenderer*> sprites;
    return sprites;
}

std::vector<SpriteRenderer*>& Existing() {
    static std::vector<SpriteRenderer*> sprites;
    return sprites;
}

}  // namespace

SpriteRenderer::SpriteRenderer() {
    Existing().push_back(this);
}

SpriteRenderer::~SpriteRenderer() {
    std::erase(Existing(), this);
}

const std::vector<SpriteRenderer*>& SpriteRenderer::all() {
    return Sprites();
}

const std::vector<SpriteRenderer*>& SpriteRenderer::every() {
    return Existing();
}

void SpriteRenderer::OnEnable() {
    Sprites().push_back(this);
}

void SpriteRenderer::OnDisable() {
    std::erase(Sprites(), this);
}

}  // namespace zuv
