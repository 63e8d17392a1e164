#include "platform/render/ArtCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/io/Resources.h"
#include "platform/core/Log.h"

namespace zuv {

namespace {
constexpr float kMinSide = 32.0f;
}

ArtCache::ArtCache(SDL_Renderer* r) : renderer(r) {}

ArtCache::~ArtCache() { Clear(); }

void ArtCache::EndFrame() {
    for (SDL_Texture* texture : retired) SDL_DestroyTexture(texture);
    retired.clear();
}

void ArtCache::Clear() {
    EndFrame();
    for (auto& [name, entry] : entries)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    entries.clear();
}

// The picture's own size from its <svg> tag (width and height in pixels), so that the first
// rasterisation is already at the size it is drawn. False when the tag does not say.
bool ArtCache::ReadNaturalSize(const std::string& path, Entry& entry) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    char head[1024];
    size_t n = SDL_RWread(file, head, 1, sizeof head - 1);
    SDL_RWclose(file);
    head[n] = 0;
    const char* tag = std::strstr(head, "<svg");
    const char* end = tag ? std::strchr(tag, '>') : nullptr;
    if (!end) return false;
    auto attribute = [&](const char* key) {
        for (const char* at = tag; (at = std::strstr(at, key)) && at < end; ++at) {
            if (at[-1] != ' ' && at[-1] != '\n' && at[-1] != '\t') continue;  // not "stroke-width="
            char* stop = nullptr;
            double v = std::strtod(at + std::strlen(key), &stop);
            if (stop && (*stop == '"' || (stop[0] == 'p' && stop[1] == 'x'))) return static_cast<int>(std::lround(v));
            return 0;
        }
        return 0;
    };
    int w = attribute("width=\""), h = attribute("height=\"");
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000) return false;
    entry.naturalWidth = w;
    entry.naturalHeight = h;
    return true;
}

bool ArtCache::Rasterise(const std::string& name, Entry& entry, float scale) {
    std::string path = Resources::FindPath("art/" + name + ".svg");
    SDL_RWops* file = path.empty() ? nullptr : SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        Log::Line("art missing: content/art/" + name + ".svg (drawn as a plain rectangle)");
        return false;
    }
    int width = std::max(1, static_cast<int>(std::lround(entry.naturalWidth * scale)));
    int height = std::max(1, static_cast<int>(std::lround(entry.naturalHeight * scale)));
    // Width and height 0 give the picture's own size (the first load, to learn it).
    SDL_Surface* surface = entry.naturalWidth > 0 ? IMG_LoadSizedSVG_RW(file, width, height) : IMG_LoadSVG_RW(file);
    SDL_RWclose(file);
    if (!surface) {
        Log::Line("art unreadable: content/art/" + name + ".svg: " + IMG_GetError());
        return false;
    }
    ++rasterCount;
    if (holdSizes) ++lateCount;
    if (entry.naturalWidth == 0) {
        entry.naturalWidth = surface->w;
        entry.naturalHeight = surface->h;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Line("art texture failed: " + name + ": " + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (entry.texture) retired.push_back(entry.texture);
    entry.texture = texture;
    entry.scale = scale;
    return true;
}

SDL_Texture* ArtCache::Get(const std::string& name, float pixelWidth, float pixelHeight) {
    if (name.empty()) return nullptr;
    auto it = entries.find(name);
    if (it == entries.end()) {
        it = entries.emplace(name, Entry{}).first;
        std::string path = Resources::FindPath("art/" + name + ".svg");
        // Without a size in its tag, a first rasterisation at its own size tells it.
        if (path.empty() || (!ReadNaturalSize(path, it->second) && !Rasterise(name, it->second, 1.0f))) {
            if (path.empty()) Log::Line("art missing: content/art/" + name + ".svg (drawn as a plain rectangle)");
            it->second.missing = true;
            return nullptr;
        }
    }
    Entry& entry = it->second;
    if (entry.missing) return nullptr;
    // Pixels per SVG unit that the drawing needs, rounded up to a step of ~41 % so that a sprite
    // growing on screen is rasterised a few times at most.
    float need = std::max(pixelWidth / entry.naturalWidth, pixelHeight / entry.naturalHeight);
    // Never a sliver: a picture drawn very small (fading in from scale 0) is still made at least
    // kMinSide pixels on its shorter side, or its own size when smaller; the software rasteriser
    // fails on textures of a pixel or two.
    const float floor = std::min(1.0f, kMinSide / static_cast<float>(std::min(entry.naturalWidth, entry.naturalHeight)));
    need = std::max({need, floor, minScale});
    const int side = screenCap > 0 ? std::min(maxSide, screenCap) : maxSide;
    float cap = side / static_cast<float>(std::max(entry.naturalWidth, entry.naturalHeight));
    need = std::min(need, cap);
    if (!entry.texture || (need > entry.scale * 1.001f && !holdSizes)) {
        float step = std::pow(2.0f, std::ceil(std::log2(std::max(need, 1e-3f)) * 2.0f) / 2.0f);
        if (!Rasterise(name, entry, std::max(std::min(step, cap), minScale)) && !entry.texture) {
            entry.missing = true;  // unreadable: said once, drawn as a plain rectangle from now on
            return nullptr;
        }
    }
    return entry.texture;
}

}  // namespace zuv
