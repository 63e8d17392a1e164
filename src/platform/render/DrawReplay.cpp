/*
 * Walks a list's commands front to back and makes the matching SDL calls. Textures live in a table
 * indexed by handle: a create command fills a slot, later copies, geometry and updates look it up
 * through Get, and a destroy command empties it, so the order in the list decides what each handle
 * means. Offsets in the commands point into the list's vertex, index and pixel pools, which must
 * stay untouched until Run resets the list at its end.
 */
#include "platform/render/DrawReplay.h"

#include <SDL.h>

#include <cstddef>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"

namespace zuv {
namespace {

// The list's plain types are SDL's, field for field: it is handed over without copying.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex) &&
              offsetof(DrawVertex, color) == offsetof(SDL_Vertex, color) &&
              offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));
// Only the sizes are compared here, so the order x, y, w, h has to be kept equal to SDL's by hand.
static_assert(sizeof(DrawRect) == sizeof(SDL_Rect) && sizeof(DrawFRect) == sizeof(SDL_FRect));

const SDL_Rect* Sdl(const DrawRect& r) {
    return reinterpret_cast<const SDL_Rect*>(&r);
}
const SDL_FRect* Sdl(const DrawFRect& r) {
    return reinterpret_cast<const SDL_FRect*>(&r);
}

}  // namespace

DrawReplay::DrawReplay(SDL_Renderer* target) : renderer(target) {}

// The renderer must still be alive here: SDL frees a renderer's textures along with it, which
// would leave dead pointers in the table.
DrawReplay::~DrawReplay() {
    DestroyAll();
}

void DrawReplay::DestroyAll() {
    for (SDL_Texture*& texture : textures)
        if (texture) SDL_DestroyTexture(texture);
    // With the table empty, Get answers null for old handles, and a second call finds nothing to
    // free.
    textures.clear();
}

void DrawReplay::Create(unsigned id, SDL_Texture* texture) {
    // New slots are null: id 5 with a table of 3 makes 6 slots, and 3 and 4 stay empty until their
    // own create commands.
    if (id >= textures.size()) textures.resize(id + 1, nullptr);
    if (textures[id]) SDL_DestroyTexture(textures[id]);
    // Stored even when null, so after a failed creation the slot does not keep the pointer just
    // destroyed.
    textures[id] = texture;
    if (!texture) {
        Log::Line(std::string("texture failed: ") + SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);  // every picture of the game has alpha
}

void DrawReplay::Run(DrawList& list) {
    using Kind = DrawCommand::Kind;
    const uint8_t* pixels = list.pixels.data();
    for (DrawCommand& c : list.commands) {
        switch (c.kind) {
            case Kind::Blend:
                SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(c.value));
                break;
            case Kind::Clear:
                SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
                // SDL clears the whole target, whatever the clip rectangle or blend mode.
                SDL_RenderClear(renderer);
                break;
            case Kind::Fill:
                SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRect(renderer, Sdl(c.rect));
                break;
            case Kind::Clip:
                SDL_RenderSetClipRect(renderer, Sdl(c.rect));
                break;
            case Kind::NoClip:
                SDL_RenderSetClipRect(renderer, nullptr);
                break;
            case Kind::Geometry:
                // Moving the vertex pointer to the command's first vertex lets its indices count
                // from 0: with first 40, index 2 means vertex 42. A handle without a texture gives
                // null, and SDL then fills the triangles with the vertex colours alone.
                SDL_RenderGeometry(renderer, Get(c.texture),
                                   reinterpret_cast<const SDL_Vertex*>(list.vertices.data()) + c.first,
                                   c.count, list.indices.data() + c.firstIndex, c.indexCount);
                break;
            case Kind::Copy: {
                SDL_Texture* texture = Get(c.texture);
                if (!texture) break;
                SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(texture, c.color.a);
                SDL_RenderCopyExF(renderer, texture, Sdl(c.rect), Sdl(c.dest), 0.0, nullptr,
                                  static_cast<SDL_RendererFlip>(c.value));
                // The tint is state of the texture, not of one copy; without this it would stay on
                // the texture after the command.
                SDL_SetTextureColorMod(texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(texture, 255);
                break;
            }
            case Kind::ResetViewport:
                SDL_RenderSetViewport(renderer, nullptr);
                break;
            case Kind::CreateTexture:
                if (c.surface) {
                    // The picture is freed even if no texture came of it, and the pointer is
                    // nulled so that the list no longer refers to freed memory.
                    Create(c.texture, SDL_CreateTextureFromSurface(renderer, c.surface));
                    SDL_FreeSurface(c.surface);
                    c.surface = nullptr;
                    break;
                }
                Create(c.texture, SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                    SDL_TEXTUREACCESS_STATIC, c.rect.w, c.rect.h));
                if (SDL_Texture* texture = Get(c.texture)) {
                    if (c.count > 0) {
                        // The rows are packed without padding, 4 bytes a pixel: a width of 64
                        // gives a pitch of 256.
                        SDL_UpdateTexture(texture, nullptr, pixels + c.first, c.rect.w * 4);
                    } else {
                        // Transparent everywhere, so that filtering at the edges of what is put in
                        // later picks up nothing. Made rarely (a glyph page): not kept.
                        std::vector<uint32_t> clear(static_cast<size_t>(c.rect.w) * c.rect.h, 0);
                        SDL_UpdateTexture(texture, nullptr, clear.data(), c.rect.w * 4);
                    }
                }
                break;
            case Kind::UpdateTexture:
                if (SDL_Texture* texture = Get(c.texture))
                    SDL_UpdateTexture(texture, Sdl(c.rect), pixels + c.first, c.value);
                break;
            case Kind::DestroyTexture:
                if (SDL_Texture* texture = Get(c.texture)) {
                    SDL_DestroyTexture(texture);
                    // An emptied slot makes later commands with this handle find null, and a new
                    // create does not destroy the old texture twice.
                    textures[c.texture] = nullptr;
                }
                break;
        }
    }
    list.Reset();
}

// SDL runs the queued drawing before it reads. The caller's buffer needs `pitch` bytes for each
// row of the output, with at least 4 bytes a pixel.
std::string DrawReplay::ReadPixels(void* pixels, int pitch) {
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0) return {};
    return std::string("reading pixels failed: ") + SDL_GetError();
}

}  // namespace zuv
