// Draws a frame into an SDL renderer's target: the world through Camera::main() into the
// letterboxed canvas area (sprites, the ball, particles; sorted by sorting order, then back to
// front), then every canvas's interface in hierarchy order (images, labels). It does not present.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Result.h"

struct SDL_Renderer;

namespace zuv {

class ArtCache;
class GlyphAtlas;

class Renderer {
public:
    explicit Renderer(SDL_Renderer* target);  // not owned; must outlive the Renderer
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw();
    // The target's current picture as a PNG file (call after Draw, before presenting).
    Status SaveScreenshot(const std::string& path);

    struct Stats {
        int drawCalls = 0;       // geometry submissions of the last frame
        int vertices = 0;
        int labelRebuilds = 0;   // labels laid out again in the last frame
        // The box (output pixels, y down) around every vertex of the world submitted in the last
        // frame; empty when none was.
        float worldMinX = 0, worldMinY = 0, worldMaxX = 0, worldMaxY = 0;
        bool world = false;
    };
    const Stats& stats() const;
    // Whether the world's geometry stops just inside the output (GL drivers, the default) or
    // reaches a band past the view (SDL's software rasteriser, which needs it at the edges).
    void SetClipInsideOutput(bool inside);
    ArtCache& art();
    GlyphAtlas& glyphs();

private:
    struct State;
    std::unique_ptr<State> s;
};

}  // namespace zuv
