#include "platform/render/SpriteRenderer.h"

#include <algorithm>

namespace zuv {
namespace {

std::vector<SpriteRenderer*>& Sprites() {
    static std::vector<SpriteRenderer*> sprites;
    return sprites;
}

}  // namespace

const std::vector<SpriteRenderer*>& SpriteRenderer::all() { return Sprites(); }

void SpriteRenderer::OnEnable() { Sprites().push_back(this); }

void SpriteRenderer::OnDisable() { std::erase(Sprites(), this); }

}  // namespace zuv
