// One frame's drawing, and the texture work that goes with it, as plain data in the order it must
// happen: blend mode, clears and fills, clipping, geometry with a texture handle, copies, and the
// textures made, filled and freed in between. DrawReplay turns it into calls on an SDL renderer,
// on the calling thread or on the render thread. Reset keeps the pools' capacity, so a frame in
// steady state allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Textures.h"

struct SDL_Surface;

namespace zuv {

// Laid out as SDL's own types (DrawReplay checks it): a list is handed to SDL as it is.
struct DrawColor {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const DrawColor&) const = default;
};
struct DrawRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const DrawRect&) const = default;
};
struct DrawFRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const DrawFRect&) const = default;
};
struct DrawVertex {
    float x = 0, y = 0;
    DrawColor color;
    float u = 0, v = 0;
    bool operator==(const DrawVertex&) const = default;
};

struct DrawCommand {
    // The drawing first, then the viewport and texture work (OnlyDraws relies on the order).
    enum class Kind : uint8_t {
        Blend,
        Clear,
        Fill,
        Clip,
        NoClip,
        Geometry,
        Copy,
        ResetViewport,
        CreateTexture,
        UpdateTexture,
        DestroyTexture
    };
    Kind kind = Kind::Blend;
    int value = 0;    // Blend: SDL_BlendMode; Copy: SDL_RendererFlip; Update: the rows' pitch
    DrawColor color;  // Clear, Fill: the draw colour; Copy: the colour and alpha it is tinted by
    TextureId texture = 0;
    DrawRect rect;             // Fill, Clip; Copy: the source; Create: 0, 0 and the size; Update: the area
    DrawFRect dest;            // Copy
    int first = 0, count = 0;  // Geometry: vertices; Create, Update: pixel bytes (count 0: none)
    int firstIndex = 0, indexCount = 0;  // Geometry
    SDL_Surface* surface = nullptr;      // Create from a picture: the list owns it until it is replayed
    bool operator==(const DrawCommand&) const = default;
};

class DrawList {
public:
    DrawList() = default;
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    void Blend(int sdlBlendMode);
    void Clear(DrawColor color);
    void Fill(const DrawRect& area, DrawColor color);
    void Clip(const DrawRect* area);  // null: none
    // Triangles; `indices` count from the first of `vertices`.
    void Geometry(TextureId texture, const DrawVertex* vertices, int vertexCount, const int* indices,
                  int indexCount);
    // A picture's `source` rectangle stretched onto `dest`, tinted, flipped (SDL_RendererFlip).
    void Copy(TextureId texture, const DrawRect& source, const DrawFRect& dest, DrawColor tint, int flip);
    void ResetViewport();  // the output changed size: the drawing covers all of it again
    void CreateTexture(TextureId id, SDL_Surface* picture);
    void CreateTexture(TextureId id, int width, int height, const uint32_t* pixels);  // null: transparent
    void UpdateTexture(TextureId id, const DrawRect& area, const void* pixels, int pitch);
    void DestroyTexture(TextureId id);

    // Whether the list only draws: no texture made, filled or freed, no new viewport. Such a list
    // can be left out when it draws what the frame before drew.
    bool OnlyDraws() const;
    // The same drawing as `other`, command for command and vertex for vertex.
    bool SameDrawing(const DrawList& other) const;
    void CopyDrawing(const DrawList& other);  // a list that only draws, copied into the capacity kept
    void Reset();                             // empty again, keeping the capacity
    void Swap(DrawList& other);               // hands the contents over without copying
    bool empty() const { return commands.empty(); }

    std::vector<DrawCommand> commands;
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<uint8_t> pixels;

private:
    int AddPixels(const void* rows, int rowBytes, int height, int pitch);
};

}  // namespace zuv
