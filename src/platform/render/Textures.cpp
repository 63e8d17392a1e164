/*
 * Keeps the table of texture ids and sizes, and turns each request into an entry in the draw list.
 * The table changes first, then the operation is recorded, then Ran replays the list if a replayer
 * is set. Callers therefore have a usable id and size before any driver texture exists.
 */
#include "platform/render/Textures.h"

#include <SDL.h>

#include "platform/render/DrawList.h"
#include "platform/render/DrawReplay.h"

namespace zuv {

// The one empty entry takes up id 0, so the first id Take gives out is 1.
Textures::Textures(DrawList& l) : list(l), sizes(1) {}

TextureId Textures::Take(int width, int height) {
    TextureId id;
    if (!unused.empty()) {
        id = unused.back();
        unused.pop_back();
    } else {
        id = static_cast<TextureId>(sizes.size());
        sizes.emplace_back();
    }
    sizes[id] = {width, height};
    ++count;
    return id;
}

void Textures::Ran() {
    if (now) now->Run(list);
}

TextureId Textures::Create(SDL_Surface* picture) {
    if (!picture) return 0;
    const TextureId id = Take(picture->w, picture->h);
    list.CreateTexture(id, picture);
    Ran();
    return id;
}

TextureId Textures::Create(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0) return 0;
    const TextureId id = Take(width, height);
    list.CreateTexture(id, width, height, pixels);
    Ran();
    return id;
}

void Textures::Update(TextureId id, int x, int y, int width, int height, const void* pixels, int pitch) {
    if (id == 0 || id >= sizes.size() || width <= 0 || height <= 0) return;
    list.UpdateTexture(id, DrawRect{x, y, width, height}, pixels, pitch);
    Ran();
}

void Textures::Destroy(TextureId id) {
    // Zero width marks a freed id: a second Destroy stops here instead of listing the id twice and
    // giving it to two textures.
    if (id == 0 || id >= sizes.size() || sizes[id].width == 0) return;
    sizes[id] = {};
    unused.push_back(id);
    --count;
    if (closed) return;
    list.DestroyTexture(id);
    Ran();
}

int Textures::Width(TextureId id) const {
    return id < sizes.size() ? sizes[id].width : 0;
}
int Textures::Height(TextureId id) const {
    return id < sizes.size() ? sizes[id].height : 0;
}

}  // namespace zuv
