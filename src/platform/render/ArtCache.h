// Pictures as textures: content/art/<name>.svg rasterised at the size it is drawn, once, and kept.
// A picture later drawn much larger is rasterised again at the larger size; it never shrinks, and
// never grows beyond what the screen needs (screenCap). The renderer prepares the pictures of a
// run ahead at the largest size they can take; while sizes are held (a run is under way) nothing
// grows: a picture drawn larger than prepared waits for the next load.
// A missing or broken file logs one line and draws as a plain tinted rectangle (null texture).
// When a level is loaded (and again when its run starts) the pictures not in use are freed, the
// largest first, until a few MB of them are left: levels do not pile up their backgrounds.
// With rasteriseAhead (the windowed game) pictures are rasterised on worker threads and only
// turned into textures here: one not made yet draws nothing for the frame or two until it is, and
// one drawn larger shows its smaller texture until the larger one is ready.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Textures.h"

struct SDL_Surface;

namespace zuv {

class ArtCache {
public:
    explicit ArtCache(Textures& textures);
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The texture of `name` for drawing at about pixelWidth x pixelHeight; 0 if missing.
    TextureId Get(const std::string& name, float pixelWidth, float pixelHeight);
    void Clear();
    // Frees textures replaced during the frame; call after the frame's last draw call, since
    // recorded geometry may still use them until then.
    void EndFrame();
    // The renderer has just asked for every picture of the world it shows now (a level being
    // loaded): the pictures not drawn in this frame, or from now until the run starts, may be freed.
    void LevelPrepared();
    // Rasterising ahead: whether pictures asked for are still being made, and waiting for them
    // (they are textures when it returns), e.g. before a screenshot.
    bool Pending() const;
    void Finish();
    int rasterisations() const { return rasterCount; }    // for tests and the benchmark
    int lateRasterisations() const { return lateCount; }  // those made while sizes were held
    long long textureBytes() const { return bytes; }      // pixels held, 4 bytes each
    int evictions() const { return evictCount; }

    // The larger side of the screen in pixels: no picture is rasterised larger. 0: no limit.
    int screenCap = 0;
    // While set, pictures already made keep their size; only a picture never made is rasterised.
    bool holdSizes = false;
    // Rasterise on worker threads (see above); off, a picture is made in the call that asks for it.
    bool rasteriseAhead = false;

    static constexpr int kMaxSide = 2048;
    // The largest side a picture is rasterised at. The software rasteriser of SDL 2.26 crashes
    // on textures of 1024 pixels and more, so the renderer lowers this for it.
    int maxSide = kMaxSide;
    // The smallest scale a picture is made at (1: never below its own size). The software
    // rasteriser also crashes drawing a texture magnified several times, so it asks for 1.
    float minScale = 0;
    // Pictures not in use that a sweep keeps (the smallest first: buttons and icons of the menu
    // and the panels, not the last level's backgrounds).
    long long keepUnusedBytes = 2ll << 20;

private:
    struct Entry {
        TextureId texture = 0;
        float scale = 0;         // rasterised at this many pixels per SVG unit
        float pendingScale = 0;  // being rasterised ahead at this scale
        int naturalWidth = 0, naturalHeight = 0;
        long long bytes = 0;    // of the texture
        long long lastUse = 0;  // frame
        bool missing = false;
    };
    struct Workers;
    struct Made;

    bool Rasterise(const std::string& name, Entry& entry, float scale);
    void Ask(const std::string& name, Entry& entry, float scale);
    void Collect(long long byteBudget);
    bool Install(const std::string& name, Entry& entry, SDL_Surface* surface, float scale);
    void Sweep(long long since);
    TextureId Blank();
    static bool ReadNaturalSize(const std::string& path, Entry& entry);

    Textures& textures;
    std::unordered_map<std::string, Entry> entries;
    std::vector<TextureId> retired;
    std::unique_ptr<Workers> workers;
    TextureId blank = 0;  // drawn while a picture never made is being made
    long long frame = 0, collectedFrame = -1, preparedFrame = 0;
    long long bytes = 0;
    bool wasHolding = false;
    bool sweepDue = false;
    int rasterCount = 0;
    int lateCount = 0;
    int evictCount = 0;
};

}  // namespace zuv
