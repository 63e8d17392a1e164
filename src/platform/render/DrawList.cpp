/*
 * Records drawing and texture requests as a flat list of commands, in call order. Vertices,
 * indices and pixel bytes go into shared pools, and a command refers to its part by offset and
 * count, so the pools and the commands must be reset, swapped or copied together. Surfaces are
 * held by pointer and belong to the list until they are taken or Reset frees them.
 */
#include "platform/render/DrawList.h"

#include <SDL.h>

#include <cstring>
#include <utility>

namespace zuv {
namespace {

DrawCommand Command(DrawCommand::Kind kind) {
    DrawCommand c;
    c.kind = kind;
    return c;
}

}  // namespace

DrawList::~DrawList() {
    Reset();
}

void DrawList::Blend(int mode) {
    DrawCommand c = Command(DrawCommand::Kind::Blend);
    c.value = mode;
    commands.push_back(c);
}

void DrawList::Clear(DrawColor color) {
    DrawCommand c = Command(DrawCommand::Kind::Clear);
    c.color = color;
    commands.push_back(c);
}

void DrawList::Fill(const DrawRect& area, DrawColor color) {
    DrawCommand c = Command(DrawCommand::Kind::Fill);
    c.rect = area;
    c.color = color;
    commands.push_back(c);
}

void DrawList::Clip(const DrawRect* area) {
    DrawCommand c = Command(area ? DrawCommand::Kind::Clip : DrawCommand::Kind::NoClip);
    if (area) c.rect = *area;
    commands.push_back(c);
}

void DrawList::Geometry(TextureId texture, const DrawVertex* v, int vertexCount, const int* i,
                        int indexCount) {
    DrawCommand c = Command(DrawCommand::Kind::Geometry);
    c.texture = texture;
    // After one quad of 4 vertices and 6 indices the next command gets first 4 and firstIndex 6.
    // The index values themselves are stored as given, not shifted by first.
    c.first = static_cast<int>(vertices.size());
    c.count = vertexCount;
    c.firstIndex = static_cast<int>(indices.size());
    c.indexCount = indexCount;
    vertices.insert(vertices.end(), v, v + vertexCount);
    indices.insert(indices.end(), i, i + indexCount);
    commands.push_back(c);
}

void DrawList::Copy(TextureId texture, const DrawRect& source, const DrawFRect& dest, DrawColor tint,
                    int flip) {
    DrawCommand c = Command(DrawCommand::Kind::Copy);
    c.texture = texture;
    c.rect = source;
    c.dest = dest;
    c.color = tint;
    c.value = flip;
    commands.push_back(c);
}

void DrawList::ResetViewport() {
    commands.push_back(Command(DrawCommand::Kind::ResetViewport));
}

void DrawList::CreateTexture(TextureId id, SDL_Surface* picture) {
    DrawCommand c = Command(DrawCommand::Kind::CreateTexture);
    c.texture = id;
    c.rect = {0, 0, picture->w, picture->h};
    // Only the pointer is kept, so the caller must not free the picture after this call.
    c.surface = picture;
    commands.push_back(c);
}

void DrawList::CreateTexture(TextureId id, int width, int height, const uint32_t* rows) {
    DrawCommand c = Command(DrawCommand::Kind::CreateTexture);
    c.texture = id;
    c.rect = {0, 0, width, height};
    // Without rows nothing enters the pool, and first and count keep their defaults.
    if (rows) {
        c.first = AddPixels(rows, width * 4, height, width * 4);
        c.count = width * 4 * height;
    }
    commands.push_back(c);
}

void DrawList::UpdateTexture(TextureId id, const DrawRect& area, const void* rows, int pitch) {
    DrawCommand c = Command(DrawCommand::Kind::UpdateTexture);
    c.texture = id;
    c.rect = area;
    c.first = AddPixels(rows, area.w * 4, area.h, pitch);
    c.count = area.w * 4 * area.h;
    // The packed row length, not the caller's pitch: a 10 x 3 area read at pitch 256 takes rows
    // from bytes 0, 256 and 512 and stores 120 bytes, 40 a row.
    c.value = area.w * 4;
    commands.push_back(c);
}

void DrawList::DestroyTexture(TextureId id) {
    DrawCommand c = Command(DrawCommand::Kind::DestroyTexture);
    c.texture = id;
    commands.push_back(c);
}

// The rows packed tightly at the end of the pool; returns where they start.
int DrawList::AddPixels(const void* rows, int rowBytes, int height, int pitch) {
    // An offset rather than a pointer, because a later resize may move the pool.
    const size_t at = pixels.size();
    pixels.resize(at + static_cast<size_t>(rowBytes) * height);
    const auto* from = static_cast<const uint8_t*>(rows);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + at + static_cast<size_t>(y) * rowBytes,
                    from + static_cast<size_t>(y) * pitch, rowBytes);
    return static_cast<int>(at);
}

// Relies on the order of Kind: everything from ResetViewport on counts as more than drawing, so
// where a new kind is placed matters. An empty list gives true.
bool DrawList::OnlyDraws() const {
    for (const DrawCommand& c : commands)
        if (c.kind >= DrawCommand::Kind::ResetViewport) return false;
    return true;
}

// Pixels are not compared, so this suits lists for which OnlyDraws holds.
bool DrawList::SameDrawing(const DrawList& other) const {
    return commands == other.commands && vertices == other.vertices && indices == other.indices;
}

// Surface pointers would be copied too and then freed by both lists, so other must hold no
// CreateTexture with a surface.
void DrawList::CopyDrawing(const DrawList& other) {
    commands.assign(other.commands.begin(), other.commands.end());
    vertices.assign(other.vertices.begin(), other.vertices.end());
    indices.assign(other.indices.begin(), other.indices.end());
    pixels.clear();
}

void DrawList::Reset() {
    for (DrawCommand& c : commands)
        if (c.surface) SDL_FreeSurface(c.surface);  // never replayed (a list dropped at shutdown)
    // Clearing keeps the vectors' capacity, so a list filled again seldom has to allocate.
    commands.clear();
    vertices.clear();
    indices.clear();
    pixels.clear();
}

// Surfaces change owner along with their commands, so each is still freed once.
void DrawList::Swap(DrawList& other) {
    commands.swap(other.commands);
    vertices.swap(other.vertices);
    indices.swap(other.indices);
    pixels.swap(other.pixels);
}

}  // namespace zuv
