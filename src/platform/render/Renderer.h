// Draws a frame into an SDL renderer's target: the world through Camera::main() into the
// letterboxed canvas area (sprites, spheres, particles; sorted by sorting order, then back to
// front), then every canvas's interface in hierarchy order (images, labels).
// The frame is recorded as a draw list. In place (headless, tests, tools) the list is replayed into
// the target at the end of Draw, and presenting is the caller's. On a render thread (a window's GL
// renderer) Present hands the list over and the thread draws and presents it while the next frame
// is made; every texture of the art cache, the glyph pages and the spheres then lives on that thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Result.h"

struct SDL_Renderer;
struct SDL_Window;

namespace zuv {

class ArtCache;
class GlyphAtlas;

class Renderer {
public:
    enum class Replay : uint8_t { InPlace, Thread };
    // `target` is not owned and must outlive the Renderer. On a thread with a GL context, `window`
    // is the window the context draws into (null for SDL's software renderer).
    explicit Renderer(SDL_Renderer* target, Replay replay = Replay::InPlace, SDL_Window* window = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw();
    // On a render thread: hands the frame over to be drawn and shown (waits, asleep, while the frame
    // before is still being drawn). In place: the target presents.
    void Present();
    void Finish();  // on a render thread: waits until everything handed over is shown
    // A window at rest: a frame that draws exactly what the frame before drew is neither drawn nor
    // shown again (stats().unchanged says so), unless DrawNextFrame asked for it.
    void SkipUnchangedFrames(bool skip);
    void DrawNextFrame();  // the window's picture was lost (uncovered): the next frame is drawn
    // The target's current picture as a PNG file, or a JPEG for a name ending in ".jpg" (call after
    // Draw, before presenting).
    Status SaveScreenshot(const std::string& path);
    // Every label of the frame with its contrast against the picture behind it, and every active
    // button's box, as JSON lines (LabelContrast). Draws the frame again; call it after Draw.
    Status SaveLabelReport(const std::string& path);
    bool threaded() const;
    // The render thread's figures of the last frame it presented, as of the last Present or Finish.
    struct Presented {
        long long frame = 0;                 // 0: none yet
        double drawCpu = 0, presentCpu = 0;  // the render thread's CPU seconds: replay and driver, swap
        std::chrono::steady_clock::time_point handed, shown;  // handed over; its present returned
    };
    Presented presented() const;

    struct Stats {
        int drawCalls = 0;  // geometry submissions of the last frame
        int vertices = 0;
        int labelRebuilds = 0;   // labels laid out again in the last frame
        bool unchanged = false;  // the last frame drew what the one before drew: left out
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
