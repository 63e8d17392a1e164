// The textures the game draws with, as handles the main thread owns: it knows their sizes, and
// only the thread that replays the drawing (DrawReplay) holds the driver's textures behind them.
// Making, filling and freeing one is recorded into the draw list being built, so it happens in
// order with the frames: a texture freed after a frame that draws it lives until that frame is
// drawn, and a handle given back is only reused by work recorded after it.
//
// Drawing in place (headless, tests), each texture operation runs at once instead.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace zuv {

using TextureId = uint32_t;  // 0: no texture

class DrawList;
class DrawReplay;

class Textures {
public:
    explicit Textures(DrawList& list);
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // Every operation is replayed at once on `replay` (null: recorded for a later replay).
    void RunAt(DrawReplay* replay) { now = replay; }

    TextureId Create(SDL_Surface* picture);                           // takes the surface
    TextureId Create(int width, int height, const uint32_t* pixels);  // ARGB; null: transparent
    // Copies the pixels (ARGB rows `pitch` bytes apart) into the request.
    void Update(TextureId id, int x, int y, int width, int height, const void* pixels, int pitch);
    void Destroy(TextureId id);
    int Width(TextureId id) const;
    int Height(TextureId id) const;
    int live() const { return count; }
    // The replaying side is gone (it freed every texture itself): later frees are only forgotten.
    void Close() { closed = true; }

private:
    struct Size {
        int width = 0, height = 0;
    };
    TextureId Take(int width, int height);
    void Ran();

    DrawList& list;
    DrawReplay* now = nullptr;
    std::vector<Size> sizes;  // by id; index 0 unused
    std::vector<TextureId> unused;
    int count = 0;
    bool closed = false;
};

}  // namespace zuv
