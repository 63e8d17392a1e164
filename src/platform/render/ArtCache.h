// Pictures as textures: content/art/<name>.svg rasterised at the size it is drawn, once, and kept.
// A picture later drawn much larger is rasterised again at the larger size; it never shrinks, and
// never grows beyond what the screen needs (screenCap). The renderer prepares the pictures of a
// run ahead at the largest size they can take; while sizes are held (a run is under way) nothing
// grows: a picture drawn larger than prepared waits for the next load.
// A missing or broken file logs one line and draws as a plain tinted rectangle (null texture).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace zuv {

class ArtCache {
public:
    explicit ArtCache(SDL_Renderer* renderer);
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The texture of `name` for drawing at about pixelWidth x pixelHeight; null if missing.
    SDL_Texture* Get(const std::string& name, float pixelWidth, float pixelHeight);
    void Clear();
    // Frees textures replaced during the frame; call after the frame's last draw call, since
    // queued geometry may still use them until then.
    void EndFrame();
    int rasterisations() const { return rasterCount; }  // for tests and the benchmark
    int lateRasterisations() const { return lateCount; }  // those made while sizes were held

    // The larger side of the screen in pixels: no picture is rasterised larger. 0: no limit.
    int screenCap = 0;
    // While set, pictures already made keep their size; only a picture never made is rasterised.
    bool holdSizes = false;

    static constexpr int kMaxSide = 2048;
    // The largest side a picture is rasterised at. The software rasteriser of SDL 2.26 crashes
    // on textures of 1024 pixels and more, so the renderer lowers this for it.
    int maxSide = kMaxSide;
    // The smallest scale a picture is made at (1: never below its own size). The software
    // rasteriser also crashes drawing a texture magnified several times, so it asks for 1.
    float minScale = 0;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        float scale = 0;          // rasterised at this many pixels per SVG unit
        int naturalWidth = 0, naturalHeight = 0;
        bool missing = false;
    };
    bool Rasterise(const std::string& name, Entry& entry, float scale);
    static bool ReadNaturalSize(const std::string& path, Entry& entry);

    SDL_Renderer* renderer;
    std::unordered_map<std::string, Entry> entries;
    std::vector<SDL_Texture*> retired;
    int rasterCount = 0;
    int lateCount = 0;
};

}  // namespace zuv
