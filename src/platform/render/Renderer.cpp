#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/ArtCache.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawReplay.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/LabelContrast.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderThread.h"
#include "platform/render/SpherePattern.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Textures.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasTree.h"
#include "platform/ui/Image.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/SphereImage.h"
#include "platform/ui/Text.h"

namespace zuv {
namespace {

constexpr int kSphereTextureSize = 256;
// Slanted quads: how far the affine picture of a cell may stray from the true one, and bounds on
// the grid. A quad whose depth changes by less than the flat ratio is drawn whole.
constexpr float kWarpPixels = 0.5f;
constexpr int kMaxRows = 96;
constexpr int kMaxColumns = 48;
constexpr float kFlatDepthRatio = 0.002f;
constexpr int kSoftwareMaxTexture = 512;
constexpr int kPrepareSteps = 48;         // camera positions tried for a sprite's largest size
constexpr float kParticleSide = 256.0f;   // particles are never drawn larger
constexpr float kSmallAtlasScale = 0.5f;  // canvas scale at or below which glyph pages are small
constexpr int kSmallAtlasPage = 512;
constexpr float kGuardBand = 1.1f;   // world clipping reaches this far past the camera's view
constexpr float kEdgeInset = 0.25f;  // pixels: and stops this far inside the output

// The staged vertices go into the draw list as they are.
static_assert(sizeof(SDL_Vertex) == sizeof(DrawVertex));
DrawColor ToDraw(SDL_Color c) {
    return {c.r, c.g, c.b, c.a};
}
DrawRect ToDraw(const SDL_Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

SDL_Color ToSdl(Color c, float alpha) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// A name ending in ".jpg" gets a JPEG (a gallery's small pictures), any other a PNG.
int SavePicture(SDL_Surface* picture, const std::string& path) {
    constexpr int kJpegQuality = 72;
    bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    return jpeg ? IMG_SaveJPG(picture, path.c_str(), kJpegQuality) : IMG_SavePNG(picture, path.c_str());
}

enum class Kind : uint8_t { Sprite, Sphere, Particles };

struct DrawItem {
    int order;
    float depth;  // camera-space depth of the centre
    Kind kind;
    Component* component;
};

// One clipping plane in camera space: a point is kept where a*x + b*y + c*z + d >= 0.
struct Plane {
    float a, b, c, d;
    float Distance(Vector3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

struct CameraView {
    Vector3 position;
    Quaternion inverse;
    float nearClip = 1, farClip = 20000;
    float focal = 1;                 // pixels per unit at depth 1
    float centerX = 0, centerY = 0;  // SDL pixels (y down)
    float halfWidth = 1, halfHeight = 1;

    Plane planes[5];  // near, then the four sides widened a little (a guard band)

    Vector3 ToCamera(Vector3 world) const { return inverse * (world - position); }
    SDL_FPoint Project(Vector3 local) const {
        return {centerX + local.x * focal / local.z, centerY - local.y * focal / local.z};
    }
};

struct TexturedPoint {
    Vector3 p;  // camera space
    float u, v;
};

// Sutherland–Hodgman against one plane; `out` must hold count + 1 points.
int ClipPlane(const TexturedPoint* in, int count, const Plane& plane, TexturedPoint* out) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TexturedPoint& a = in[i];
        const TexturedPoint& b = in[(i + 1) % count];
        float da = plane.Distance(a.p), db = plane.Distance(b.p);
        if (da >= 0) out[n++] = a;
        if ((da >= 0) != (db >= 0)) {
            float t = da / (da - db);
            out[n++] = {Vector3::Lerp(a.p, b.p, t), a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
        }
    }
    return n;
}

struct LabelEntry {
    ObjectId owner;
    TextLayout layout;
};

}  // namespace

struct Renderer::State {
    SDL_Renderer* target;
    // Declared before what makes textures: they are freed through these.
    DrawList list;                         // the frame being recorded
    std::unique_ptr<DrawReplay> replay;    // in place
    std::unique_ptr<RenderThread> thread;  // or on a thread of its own
    Textures textures;
    ArtCache art;
    GlyphAtlas atlas;
    Stats stats;

    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<float> rowEdges;            // slanted quads: the grid's rows, reused every sprite
    std::vector<TexturedPoint> gridPoints;  // and two rows of its points, as placed and projected
    std::vector<SDL_Vertex> gridVertices;
    std::vector<char> gridInside;
    TextureId batchTexture = 0;
    std::vector<DrawItem> items;
    std::vector<UiNode> nodes;
    std::unordered_map<const Text*, LabelEntry> labels;
    struct SpherePicture {
        Material material;
        TextureId texture;
    };
    std::vector<SpherePicture> spheres;
    int width = 0, height = 0;          // output pixels
    int listWidth = 0, listHeight = 0;  // the output size the drawing last covered
    float atlasScale = 0;               // letterbox scale the glyphs were made for
    int atlasPage = 0;                  // the glyph page side for full-size screens
    SDL_Rect clip{};
    bool clipOn = false;
    bool inWorld = false;  // the world is being drawn (its vertices are measured)
    bool clipInsideOutput = true;
    bool copyRectangles = false;  // upright textured rectangles are copied, not drawn as triangles
    // The label report: the frame is drawn once to note where each label and button lands, once
    // without its labels for what lies behind them.
    bool sampling = false, hideText = false;
    // Frames at rest: the last frame drawn, to tell an unchanged one.
    bool skipUnchanged = false, haveLast = false, forceNext = false;
    DrawList lastDrawn;
    LabelContrast::Frame samples;
    int sampleOrder = 0;
    struct PrepareKey {
        size_t objects;
        uint64_t destroyed;
        int width, height;
        bool operator==(const PrepareKey&) const = default;
    };
    PrepareKey prepared{0, ~uint64_t{0}, 0, 0};

    State(SDL_Renderer* r, Replay mode, SDL_Window* window)
        : target(r), textures(list), art(textures), atlas(textures) {
        if (mode == Replay::Thread) {
            thread = std::make_unique<RenderThread>(r, window);
        } else {
            replay = std::make_unique<DrawReplay>(r);
            textures.RunAt(replay.get());
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
            art.maxSide = kSoftwareMaxTexture;
            art.minScale = 1.0f;
            atlas.pageSize = kSoftwareMaxTexture;
            clipInsideOutput = false;
            copyRectangles = true;
        }
        atlasPage = atlas.pageSize;
        vertices.reserve(16384);
        indices.reserve(32768);
        rowEdges.reserve(kMaxRows + 2);
        gridPoints.reserve(2 * (kMaxColumns + 1));
        gridVertices.reserve(2 * (kMaxColumns + 1));
        gridInside.reserve(2 * (kMaxColumns + 1));
        items.reserve(1024);
        nodes.reserve(256);
    }
    ~State() {
        for (SpherePicture& b : spheres) textures.Destroy(b.texture);
        atlas.Clear();
        art.Clear();
        if (thread) {
            thread->Submit(list, false);
            thread.reset();  // frees what is left on its own thread
            textures.Close();
        }
    }
    // In place, what was recorded is drawn now.
    void RunInPlace() {
        if (replay) replay->Run(list);
    }
    // Whether the frame recorded draws what the last one drawn did; else it becomes the last one.
    void NoteUnchanged() {
        bool onlyDraws = list.OnlyDraws();
        stats.unchanged = !forceNext && haveLast && onlyDraws && list.SameDrawing(lastDrawn);
        forceNext = false;
        if (stats.unchanged) return;
        haveLast = onlyDraws;
        if (onlyDraws) lastDrawn.CopyDrawing(list);
    }

    // [SECTION] Batching

    void Flush() {
        if (indices.empty()) return;
        if (inWorld) MeasureWorld();
        list.Geometry(batchTexture, reinterpret_cast<const DrawVertex*>(vertices.data()),
                      static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
        ++stats.drawCalls;
        stats.vertices += static_cast<int>(vertices.size());
        vertices.clear();
        indices.clear();
    }
    void MeasureWorld() {
        Stats& st = stats;
        if (!st.world) {
            st.worldMinX = st.worldMaxX = vertices.front().position.x;
            st.worldMinY = st.worldMaxY = vertices.front().position.y;
            st.world = true;
        }
        for (const SDL_Vertex& v : vertices) {
            st.worldMinX = std::min(st.worldMinX, v.position.x),
            st.worldMaxX = std::max(st.worldMaxX, v.position.x);
            st.worldMinY = std::min(st.worldMinY, v.position.y),
            st.worldMaxY = std::max(st.worldMaxY, v.position.y);
        }
    }
    void Use(TextureId texture) {
        if (texture != batchTexture) {
            Flush();
            batchTexture = texture;
        }
    }
    void SetClip(const SDL_Rect* rect) {
        bool on = rect != nullptr;
        if (on == clipOn &&
            (!on || (rect->x == clip.x && rect->y == clip.y && rect->w == clip.w && rect->h == clip.h)))
            return;
        Flush();
        clipOn = on;
        if (on) clip = *rect;
        const DrawRect area = on ? ToDraw(*rect) : DrawRect{};
        list.Clip(on ? &area : nullptr);
    }
    // A convex polygon as a triangle fan.
    void Fan(const SDL_Vertex* points, int count) {
        int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), points, points + count);
        for (int i = 1; i + 1 < count; ++i) {
            indices.push_back(base);
            indices.push_back(base + i);
            indices.push_back(base + i + 1);
        }
    }
    void Quad(SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, SDL_Color c, float u0, float v0,
              float u1, float v1) {
        // p0 bottom left, p1 bottom right, p2 top right, p3 top left; v0 is the top of the picture.
        if (copyRectangles && batchTexture && p0.y == p1.y && p2.y == p3.y && p0.x == p3.x && p1.x == p2.x) {
            Copy(p3, p1, c, u0, v0, u1, v1);
            return;
        }
        SDL_Vertex q[4] = {{p0, c, {u0, v1}}, {p1, c, {u1, v1}}, {p2, c, {u1, v0}}, {p3, c, {u0, v0}}};
        Fan(q, 4);
    }
    // SDL's software rasteriser reads past the end of a large texture drawn as two triangles (and
    // crashes where the heap ends there), so upright rectangles go through its picture copy, which
    // also stretches and mirrors. Corners a and b are opposite; u0/v0 are the picture's left/top.
    void Copy(SDL_FPoint a, SDL_FPoint b, SDL_Color c, float u0, float v0, float u1, float v1) {
        Flush();
        const int tw = textures.Width(batchTexture), th = textures.Height(batchTexture);
        int flip = SDL_FLIP_NONE;
        // Mirrored on screen or in the picture: copy the upright part and flip it.
        if ((a.x > b.x) != (u0 > u1)) flip |= SDL_FLIP_HORIZONTAL;
        if ((a.y > b.y) != (v0 > v1)) flip |= SDL_FLIP_VERTICAL;
        const float left = std::min(u0, u1) * tw, top = std::min(v0, v1) * th;
        SDL_Rect source{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                        static_cast<int>(std::lround(std::max(u0, u1) * tw - left)),
                        static_cast<int>(std::lround(std::max(v0, v1) * th - top))};
        SDL_FRect dest{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        if (source.w <= 0 || source.h <= 0 || dest.w <= 0 || dest.h <= 0) return;
        if (batchTexture)
            list.Copy(batchTexture, ToDraw(source), {dest.x, dest.y, dest.w, dest.h}, ToDraw(c), flip);
        ++stats.drawCalls;
    }

    // [SECTION] World

    bool MakeView(const Camera& camera, CameraView& view) {
        Rect px = camera.pixelRect();
        float tanHalf = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
        if (px.width <= 0 || px.height <= 0 || tanHalf <= 0) return false;
        view.position = camera.transform().position();
        view.inverse = camera.transform().rotation().Inverse();
        view.nearClip = std::max(camera.nearClip, 1e-3f);
        view.farClip = camera.farClip;
        view.focal = px.height * 0.5f / tanHalf;
        view.centerX = px.x + px.width * 0.5f;
        view.centerY = static_cast<float>(height) - (px.y + px.height * 0.5f);
        view.halfWidth = px.width * 0.5f;
        view.halfHeight = px.height * 0.5f;
        // Clipping to the view keeps screen coordinates small, which the software rasteriser needs.
        // On a GL driver the band around the view stops a quarter pixel inside the output: the
        // driver clips again whatever reaches past it, and Mesa's software GL then sends the whole
        // batch down its slow path. A quarter pixel changes no pixel, whose centres lie half a
        // pixel in.
        // SDL's own software rasteriser clips nothing again, and leaves the last pixel uncovered
        // short of the edge: it keeps the whole band.
        float bandX = view.halfWidth * kGuardBand, bandY = view.halfHeight * kGuardBand;
        if (clipInsideOutput) {
            const float insideX =
                std::min(view.centerX, static_cast<float>(width) - view.centerX) - kEdgeInset;
            const float insideY =
                std::min(view.centerY, static_cast<float>(height) - view.centerY) - kEdgeInset;
            bandX = std::max(std::min(bandX, insideX), 1.0f);
            bandY = std::max(std::min(bandY, insideY), 1.0f);
        }
        const float gx = bandX / view.focal, gy = bandY / view.focal;
        view.planes[0] = {0, 0, 1, -view.nearClip};
        view.planes[1] = {1, 0, gx, 0};
        view.planes[2] = {-1, 0, gx, 0};
        view.planes[3] = {0, 1, gy, 0};
        view.planes[4] = {0, -1, gy, 0};
        return true;
    }

    // [SECTION] Preparing pictures ahead

    // The largest size (pixels) `sprite` takes on this screen as the run carries the camera
    // forward (+y) past it: its projected size with the camera moved on in steps until the
    // sprite is behind it, where any of it is in view. The drawing below never asks for more.
    void LargestOnScreen(const CameraView& view, const SpriteRenderer& sprite, float& bestW,
                         float& bestH) const {
        const Transform& t = sprite.transform();
        Vector3 scale = t.lossyScale();
        Quaternion rot = t.rotation();
        Vector3 rightWorld = rot * Vector3{sprite.size.x * scale.x * 0.5f, 0, 0};
        Vector3 upWorld = rot * Vector3{0, sprite.size.y * scale.y * 0.5f, 0};
        Vector3 right = view.inverse * rightWorld, up = view.inverse * upWorld;
        const float lengthW = 2.0f * std::sqrt(Vector3::Dot(right, right)) * view.focal;
        const float lengthH = 2.0f * std::sqrt(Vector3::Dot(up, up)) * view.focal;
        const Vector3 at = t.position();
        const float ahead = at.y - view.position.y + std::fabs(rightWorld.y) + std::fabs(upWorld.y);
        const float tx = view.halfWidth / view.focal, ty = view.halfHeight / view.focal;
        bestW = bestH = 0;
        // Where it is now, then at distances ahead of the camera on a grid that is finest near it,
        // where sprites are largest: 0 to 975 in steps of 25, then to 2750 in steps of 250.
        for (int i = -1; i < kPrepareSteps; ++i) {
            const float remaining =
                i < 40 ? 25.0f * static_cast<float>(i) : 1000.0f + 250.0f * static_cast<float>(i - 40);
            const float moved = i < 0 ? 0.0f : ahead - remaining;
            if (moved < 0) continue;
            Vector3 c = view.ToCamera(at - Vector3{0, moved, 0});
            Vector3 corners[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
            int behind = 0, left = 0, rightOut = 0, below = 0, above = 0;
            float zMin = 1e30f;
            for (const Vector3& k : corners) {
                behind += k.z < view.nearClip;
                left += k.x < -k.z * tx;
                rightOut += k.x > k.z * tx;
                below += k.y < -k.z * ty;
                above += k.y > k.z * ty;
                zMin = std::min(zMin, k.z);
            }
            if (behind == 4 || left == 4 || rightOut == 4 || below == 4 || above == 4) continue;
            zMin = std::max(zMin, view.nearClip);
            bestW = std::max(bestW, lengthW / zMin);
            bestH = std::max(bestH, lengthH / zMin);
        }
    }

    // Every picture the world can draw, made now at the largest size it can take, whenever objects
    // came or went (a level being built behind the loading overlay) or the screen changed size.
    // While sizes are held (a run) nothing is made here.
    void PrepareWorld(const CameraView& view) {
        if (art.holdSizes) return;
        const Engine& engine = Engine::Get();
        const PrepareKey key{engine.objectCount(), engine.destroyedCount(), width, height};
        if (key == prepared) return;
        prepared = key;
        const float cap = static_cast<float>(art.maxSide);
        for (const SpriteRenderer* sprite : SpriteRenderer::every()) {
            if (sprite->sprite.empty()) continue;
            float w = 0, h = 0;
            LargestOnScreen(view, *sprite, w, h);
            if (w > 0 && h > 0) art.Get(sprite->sprite, std::min(w, cap), std::min(h, cap));
        }
        for (const ParticleSystem* system : ParticleSystem::every())
            art.Get(system->sprite, kParticleSide, kParticleSide);
        art.LevelPrepared();
    }

    void CollectWorld(const CameraView& view) {
        items.clear();
        for (SpriteRenderer* sprite : SpriteRenderer::all()) {
            // A sprite with no picture named yet (a background before its set is drawn) shows nothing.
            if (!sprite->enabled || sprite->color.a <= 0 || sprite->sprite.empty()) continue;
            float depth = view.ToCamera(sprite->transform().position()).z;
            items.push_back({sprite->sortingOrder, depth, Kind::Sprite, sprite});
        }
        for (MeshRenderer* mesh : MeshRenderer::all()) {
            if (!mesh->enabled) continue;
            float depth = view.ToCamera(mesh->transform().position()).z;
            if (depth > view.nearClip) items.push_back({mesh->sortingOrder, depth, Kind::Sphere, mesh});
        }
        for (ParticleSystem* system : ParticleSystem::all()) {
            if (!system->enabled || system->particles().empty()) continue;
            float depth = view.ToCamera(system->transform().position()).z;
            items.push_back({system->sortingOrder, depth, Kind::Particles, system});
        }
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.order != b.order ? a.order < b.order : a.depth > b.depth;
        });
    }

    void DrawSprite(const CameraView& view, SpriteRenderer& sprite) {
        Transform& t = sprite.transform();
        Vector3 scale = t.lossyScale();
        Quaternion rot = t.rotation();
        Vector3 right = view.inverse * (rot * Vector3{sprite.size.x * scale.x * 0.5f, 0, 0});
        Vector3 up = view.inverse * (rot * Vector3{0, sprite.size.y * scale.y * 0.5f, 0});
        Vector3 c = view.ToCamera(t.position());
        TexturedPoint corners[4] = {
            {c - right - up, 0, 1}, {c + right - up, 1, 1}, {c + right + up, 1, 0}, {c - right + up, 0, 0}};

        // Skip what lies wholly outside one side of the view.
        float tx = view.halfWidth / view.focal, ty = view.halfHeight / view.focal;
        int behind = 0, far = 0, left = 0, rightOut = 0, below = 0, above = 0;
        float zMin = 1e30f, zMax = -1e30f;
        for (const TexturedPoint& k : corners) {
            behind += k.p.z < view.nearClip;
            far += k.p.z > view.farClip;
            left += k.p.x < -k.p.z * tx;
            rightOut += k.p.x > k.p.z * tx;
            below += k.p.y < -k.p.z * ty;
            above += k.p.y > k.p.z * ty;
            zMin = std::min(zMin, k.p.z);
            zMax = std::max(zMax, k.p.z);
        }
        if (behind == 4 || far == 4 || left == 4 || rightOut == 4 || below == 4 || above == 4) return;
        zMin = std::max(zMin, view.nearClip);

        float pixelW = 2.0f * std::sqrt(Vector3::Dot(right, right)) * view.focal / zMin;
        float pixelH = 2.0f * std::sqrt(Vector3::Dot(up, up)) * view.focal / zMin;
        float cap = static_cast<float>(art.maxSide);
        Use(art.Get(sprite.sprite, std::min(pixelW, cap), std::min(pixelH, cap)));
        SDL_Color color = ToSdl(sprite.color, 1.0f);

        // A sprite's point at picture coordinates (u, v), v = 0 at its top, in camera space.
        auto at = [&](float u, float v) {
            return TexturedPoint{c + right * (2 * u - 1) + up * (1 - 2 * v), u, v};
        };
        if (zMax / zMin < 1.0f + kFlatDepthRatio) {
            TexturedPoint whole[4] = {at(0, 1), at(1, 1), at(1, 0), at(0, 0)};
            DrawCell(view, whole, color);
            return;
        }
        DrawSlanted(view, at, right, up, color);
    }

    // [SECTION] Slanted quads
    //
    // SDL maps a texture affinely across each triangle, which bends straight lines on a quad seen
    // at a slant. So the quad is drawn as a grid of cells small enough that the affine picture of
    // each stays within kWarpPixels of the perspective one: a cell whose depth changes by the
    // fraction d over h pixels is off by about h * d / 4 in the middle. Rows run across the
    // direction in which the depth changes, stepped from the near end by that rule (short near
    // the camera, long far away); columns are as many as the widest row needs.

    template <class At>
    void DrawSlanted(const CameraView& view, At&& at, Vector3 right, Vector3 up, SDL_Color color) {
        // The part in view, in picture coordinates.
        TexturedPoint bufferA[12], bufferB[12];
        bufferA[0] = at(0, 1), bufferA[1] = at(1, 1), bufferA[2] = at(1, 0), bufferA[3] = at(0, 0);
        int n = ClipToView(view, bufferA, 4, bufferB);
        if (n < 3) return;
        float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
        for (int i = 0; i < n; ++i) {
            u0 = std::min(u0, bufferA[i].u), u1 = std::max(u1, bufferA[i].u);
            v0 = std::min(v0, bufferA[i].v), v1 = std::max(v1, bufferA[i].v);
        }
        // Rows along the axis whose depth changes most.
        bool rowsAlongV = std::fabs(up.z) >= std::fabs(right.z);
        Vector3 dRow =
            rowsAlongV ? up * -2.0f : right * 2.0f;  // camera-space change per unit of the row axis
        Vector3 dCol = rowsAlongV ? right * 2.0f : up * -2.0f;
        float r0 = rowsAlongV ? v0 : u0, r1 = rowsAlongV ? v1 : u1;
        float c0 = rowsAlongV ? u0 : v0, c1 = rowsAlongV ? u1 : v1;
        auto point = [&](float r, float k) { return rowsAlongV ? at(k, r) : at(r, k); };
        const float cMid = 0.5f * (c0 + c1);

        // From the nearer end of the rows, each step as long as the warp allows there.
        bool fromLow = point(r0, cMid).p.z <= point(r1, cMid).p.z;
        float minStep = (r1 - r0) / kMaxRows;
        float columnsNeeded = 1;
        rowEdges.clear();
        float r = fromLow ? r0 : r1;
        rowEdges.push_back(r);
        while (fromLow ? r < r1 : r > r0) {
            Vector3 p = point(r, cMid).p;
            float z = std::max(p.z, view.nearClip);
            float along = ScreenRate(view, p, dRow, z);   // pixels per unit of r
            float across = ScreenRate(view, p, dCol, z);  // pixels per unit of the column axis
            float deepening = std::fabs(dRow.z) / z;      // fraction of depth per unit of r
            float step = along * deepening > 0 ? std::sqrt(4 * kWarpPixels / (along * deepening)) : (r1 - r0);
            step = std::max(step, minStep);
            r = fromLow ? std::min(r1, r + step) : std::max(r0, r - step);
            rowEdges.push_back(r);
            // The row's width warps the same way where its two edges converge.
            columnsNeeded =
                std::max(columnsNeeded, across * (c1 - c0) * deepening * step / (4 * kWarpPixels));
        }
        if (!fromLow) std::reverse(rowEdges.begin(), rowEdges.end());
        // Depth changing along the columns too (a quad turned about its depth axis).
        {
            Vector3 p = point(fromLow ? r0 : r1, cMid).p;
            float z = std::max(p.z, view.nearClip);
            float rate = ScreenRate(view, p, dCol, z) * std::fabs(dCol.z) / z;
            if (rate > 0)
                columnsNeeded = std::max(columnsNeeded, (c1 - c0) / std::sqrt(4 * kWarpPixels / rate));
        }
        int columns = std::clamp(static_cast<int>(std::ceil(columnsNeeded)), 1, kMaxColumns);

        // Each grid point is placed and projected once; a cell wholly in view goes out as it is,
        // one at the view's edge is clipped.
        const size_t width = static_cast<size_t>(columns) + 1;
        gridPoints.resize(2 * width);
        gridVertices.resize(2 * width);
        gridInside.resize(2 * width);
        auto placeRow = [&](float r, size_t slot) {
            for (size_t j = 0; j < width; ++j) {
                float k = c0 + (c1 - c0) * static_cast<float>(j) / static_cast<float>(columns);
                TexturedPoint q = point(r, k);
                bool inside = true;
                for (const Plane& plane : view.planes) inside = inside && plane.Distance(q.p) >= 0;
                gridPoints[slot * width + j] = q;
                gridInside[slot * width + j] = inside;
                if (inside) gridVertices[slot * width + j] = {view.Project(q.p), color, {q.u, q.v}};
            }
        };
        placeRow(rowEdges[0], 0);
        for (size_t i = 0; i + 1 < rowEdges.size(); ++i) {
            size_t lo = i % 2, hi = 1 - lo;
            placeRow(rowEdges[i + 1], hi);
            for (size_t j = 0; j + 1 < width; ++j) {
                size_t a = lo * width + j, b = lo * width + j + 1, c = hi * width + j + 1, d = hi * width + j;
                if (gridInside[a] && gridInside[b] && gridInside[c] && gridInside[d]) {
                    SDL_Vertex q[4] = {gridVertices[a], gridVertices[b], gridVertices[c], gridVertices[d]};
                    Fan(q, 4);
                } else {
                    TexturedPoint cell[4] = {gridPoints[a], gridPoints[b], gridPoints[c], gridPoints[d]};
                    DrawCell(view, cell, color);
                }
            }
        }
    }

    // How fast a camera-space point moves on the screen as it moves by `d`, in pixels per unit.
    static float ScreenRate(const CameraView& view, Vector3 p, Vector3 d, float z) {
        float dx = (d.x * z - p.x * d.z) / (z * z), dy = (d.y * z - p.y * d.z) / (z * z);
        return view.focal * std::sqrt(dx * dx + dy * dy);
    }

    // Sutherland–Hodgman against every plane of the view; the result is in `points`.
    static int ClipToView(const CameraView& view, TexturedPoint* points, int n, TexturedPoint* scratch) {
        for (const Plane& plane : view.planes) {
            n = ClipPlane(points, n, plane, scratch);
            std::copy(scratch, scratch + n, points);
            if (n < 3) return 0;
        }
        return n;
    }

    // One convex cell of four points, clipped only when it reaches out of the view.
    void DrawCell(const CameraView& view, const TexturedPoint* cell, SDL_Color color) {
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i)
            for (const Plane& plane : view.planes) inside = inside && plane.Distance(cell[i].p) >= 0;
        TexturedPoint bufferA[12], bufferB[12];
        std::copy(cell, cell + 4, bufferA);
        int n = inside ? 4 : ClipToView(view, bufferA, 4, bufferB);
        if (n < 3) return;
        SDL_Vertex out[12];
        for (int i = 0; i < n; ++i)
            out[i] = {view.Project(bufferA[i].p), color, {bufferA[i].u, bufferA[i].v}};
        Fan(out, n);
    }

    TextureId SphereTexture(const Material& m) {
        for (SpherePicture& b : spheres)
            if (b.material == m) return b.texture;
        TextureId texture = MakeSphereTexture(m);
        // A game may swap materials often; keep the pictures of the last few.
        if (spheres.size() >= 16) {
            textures.Destroy(spheres.front().texture);  // after the frames recorded so far
            spheres.erase(spheres.begin());
        }
        spheres.push_back({m, texture});
        return texture;
    }

    TextureId MakeSphereTexture(const Material& m);

    void DrawSphere(const CameraView& view, MeshRenderer& mesh) {
        Transform& t = mesh.transform();
        Vector3 scale = t.lossyScale();
        float radius = mesh.radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        Vector3 c = view.ToCamera(t.position());
        if (c.z <= view.nearClip || radius <= 0) return;
        SDL_FPoint centre = view.Project(c);
        float r = radius * view.focal / c.z;
        Use(SphereTexture(mesh.material));
        SDL_Color white{255, 255, 255, 255};
        Quad({centre.x - r, centre.y + r}, {centre.x + r, centre.y + r}, {centre.x + r, centre.y - r},
             {centre.x - r, centre.y - r}, white, 0, 0, 1, 1);
    }

    void DrawParticles(const CameraView& view, ParticleSystem& system) {
        float biggest = system.startSize * view.focal / std::max(view.nearClip, 1.0f);
        Use(art.Get(system.sprite, std::min(biggest, kParticleSide), std::min(biggest, kParticleSide)));
        for (const Particle& p : system.particles()) {
            Vector3 c = view.ToCamera(p.position);
            if (c.z <= view.nearClip) continue;
            float life = std::clamp(system.LifeFraction(p), 0.0f, 1.0f);
            float half = 0.5f * system.startSize * (1.0f - 0.5f * life) * view.focal / c.z;
            SDL_FPoint m = view.Project(c);
            SDL_Color color = ToSdl(system.startColor, 1.0f - life);
            Quad({m.x - half, m.y + half}, {m.x + half, m.y + half}, {m.x + half, m.y - half},
                 {m.x - half, m.y - half}, color, 0, 0, 1, 1);
        }
    }

    void DrawWorld() {
        Camera* camera = Camera::main();
        CameraView view;
        if (!camera || !camera->isActiveAndEnabled() || !MakeView(*camera, view)) return;
        Rect px = camera->pixelRect();
        SDL_Rect area{static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(height - px.yMax())),
                      static_cast<int>(std::lround(px.width)), static_cast<int>(std::lround(px.height))};
        SetClip(&area);
        SDL_Color bg = ToSdl(camera->backgroundColor, 1.0f);
        bg.a = 255;
        // A view over the whole output is cleared to its colour: no full-screen quad to blend.
        if (area.x <= 0 && area.y <= 0 && area.x + area.w >= width && area.y + area.h >= height)
            list.Clear(ToDraw(bg));
        else
            list.Fill(ToDraw(area), ToDraw(bg));
        PrepareWorld(view);
        CollectWorld(view);
        inWorld = true;
        for (const DrawItem& item : items) {
            if (item.kind == Kind::Sprite) DrawSprite(view, *static_cast<SpriteRenderer*>(item.component));
            if (item.kind == Kind::Sphere) DrawSphere(view, *static_cast<MeshRenderer*>(item.component));
            if (item.kind == Kind::Particles)
                DrawParticles(view, *static_cast<ParticleSystem*>(item.component));
        }
        Flush();
        inWorld = false;
    }

    // [SECTION] Interface

    // An arc of quads between two circles, untextured; a segment for every few degrees drawn.
    void DrawRing(const UiNode& node, const Affine2& toScreen) {
        constexpr int kSegments = 96;  // for a full turn
        const Image& image = *node.image;
        float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (fill <= 0) return;
        Affine2 m = toScreen * node.toCanvas;
        const Rect& r = node.rect;
        float outer = std::min(r.width, r.height) * 0.5f, inner = std::max(0.0f, outer - image.ringWidth);
        float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        int steps = std::max(1, static_cast<int>(std::ceil(kSegments * fill)));
        SDL_Color c = ToSdl(image.color, 1.0f);
        Use(0);
        auto at = [&](float radius, float turn) {
            float a = turn * 2 * kPi;  // clockwise from the top, y up
            Vector2 v = m.Apply({cx + radius * std::sin(a), cy + radius * std::cos(a)});
            return SDL_FPoint{v.x, v.y};
        };
        for (int k = 0; k < steps; ++k) {
            float t0 = fill * static_cast<float>(k) / steps, t1 = fill * static_cast<float>(k + 1) / steps;
            SDL_Vertex q[4] = {{at(inner, t0), c, {0, 0}},
                               {at(outer, t0), c, {0, 0}},
                               {at(outer, t1), c, {0, 0}},
                               {at(inner, t1), c, {0, 0}}};
            Fan(q, 4);
        }
    }

    void DrawImage(const UiNode& node, const Affine2& toScreen) {
        const Image& image = *node.image;
        if (!image.enabled || image.color.a <= 0) return;
        if (image.ringWidth > 0) {
            DrawRing(node, toScreen);
            return;
        }
        Affine2 m = toScreen * node.toCanvas;
        float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
        Use(art.Get(image.sprite, node.rect.width * sx, node.rect.height * sy));
        const Rect& r = node.rect;
        auto p = [&](float x, float y) {
            Vector2 v = m.Apply({x, y});
            return SDL_FPoint{v.x, v.y};
        };
        Quad(p(r.x, r.y), p(r.xMax(), r.y), p(r.xMax(), r.yMax()), p(r.x, r.yMax()), ToSdl(image.color, 1.0f),
             0, 0, 1, 1);
        if (sampling)
            samples.pictures.push_back({sampleOrder, BoxOf(p(r.x, r.y), p(r.xMax(), r.yMax()), {})});
    }

    // The world sphere's picture, centred in the element's rectangle at the size of its shorter side.
    void DrawSphereImage(const UiNode& node, const Affine2& toScreen) {
        if (!node.sphere->enabled) return;
        Affine2 m = toScreen * node.toCanvas;
        const Rect& r = node.rect;
        float side = std::min(r.width, r.height);
        float x = r.x + (r.width - side) * 0.5f, y = r.y + (r.height - side) * 0.5f;
        auto p = [&](float px, float py) {
            Vector2 v = m.Apply({px, py});
            return SDL_FPoint{v.x, v.y};
        };
        Use(SphereTexture(node.sphere->material));
        SDL_Color white{255, 255, 255, 255};
        Quad(p(x, y), p(x + side, y), p(x + side, y + side), p(x, y + side), white, 0, 0, 1, 1);
    }

    void DrawText(const UiNode& node, const Affine2& toScreen, float pixelsPerUnit) {
        const Text& label = *node.text;
        if (!label.enabled || label.color.a <= 0 || label.text().empty() || hideText) return;
        auto [it, added] = labels.try_emplace(&label);
        LabelEntry& entry = it->second;
        ObjectId owner = label.gameObject()->id();
        if (!added && (entry.owner.slot != owner.slot || entry.owner.gen != owner.gen))
            entry.layout = TextLayout{};
        entry.owner = owner;
        if (entry.layout.Update(label, node.rect, pixelsPerUnit, atlas)) ++stats.labelRebuilds;
        entry.layout.lastUsedFrame = Time::frameCount();
        Affine2 m = toScreen * node.toCanvas;
        SDL_Color own = ToSdl(label.color, 1.0f);
        for (const GlyphQuad& q : entry.layout.quads()) {
            Use(q.page);
            auto p = [&](float x, float y) {
                Vector2 v = m.Apply({x, y});
                return SDL_FPoint{v.x, v.y};
            };
            SDL_Color c = q.colored ? ToSdl(q.color, label.color.a) : own;
            const Rect& a = q.area;
            if (sampling) Sample(label, pixelsPerUnit, p(a.x, a.y), p(a.xMax(), a.yMax()), c);
            Quad(p(a.x, a.y), p(a.xMax(), a.y), p(a.xMax(), a.yMax()), p(a.x, a.yMax()), c, q.u0, q.v0, q.u1,
                 q.v1);
        }
    }

    static std::string PathOf(const GameObject* o) {
        std::string path;
        for (; o; o = o->transform().parent() ? o->transform().parent()->gameObject() : nullptr)
            path = path.empty() ? o->name() : o->name() + "/" + path;
        return path;
    }
    static GlyphBox BoxOf(SDL_FPoint a, SDL_FPoint b, SDL_Color c) {
        GlyphBox g;
        g.x0 = static_cast<int>(std::floor(std::min(a.x, b.x)));
        g.y0 = static_cast<int>(std::floor(std::min(a.y, b.y)));
        g.x1 = static_cast<int>(std::ceil(std::max(a.x, b.x)));
        g.y1 = static_cast<int>(std::ceil(std::max(a.y, b.y)));
        g.r = c.r, g.g = c.g, g.b = c.b, g.a = c.a;
        return g;
    }
    void Sample(const Text& label, float pixelsPerUnit, SDL_FPoint a, SDL_FPoint b, SDL_Color c) {
        std::vector<LabelSample>& labels = samples.labels;
        if (labels.empty() || labels.back().label != &label)
            labels.push_back({&label,
                              sampleOrder,
                              PathOf(label.gameObject()),
                              label.text(),
                              label.fontSize * pixelsPerUnit,
                              {}});
        GlyphBox g = BoxOf(a, b, c);
        // Only what the clip lets through is on screen.
        if (clipOn) {
            g.x0 = std::max(g.x0, clip.x), g.y0 = std::max(g.y0, clip.y);
            g.x1 = std::min(g.x1, clip.x + clip.w), g.y1 = std::min(g.y1, clip.y + clip.h);
        }
        if (g.x1 > g.x0 && g.y1 > g.y0) labels.back().glyphs.push_back(g);
    }
    void SampleButton(const UiNode& node, const Affine2& toScreen) {
        Affine2 m = toScreen * node.toCanvas;
        Vector2 a = m.Apply({node.rect.x, node.rect.y}), b = m.Apply({node.rect.xMax(), node.rect.yMax()});
        samples.buttons.push_back({PathOf(node.object), BoxOf({a.x, a.y}, {b.x, b.y}, {})});
    }

    void DrawInterface() {
        Letterbox box = Letterbox::Current();
        if (box.scale != atlasScale) {
            // Every label is drawn at a new pixel size: start the glyphs afresh.
            atlas.Clear();
            labels.clear();
            atlasScale = box.scale;
            // Glyphs for a small screen fit a quarter of a page: 3 MB less in the driver.
            atlas.pageSize = box.scale <= kSmallAtlasScale ? std::min(kSmallAtlasPage, atlasPage) : atlasPage;
        }
        CanvasTree::Build(nodes);
        // Canvas units to SDL pixels (y down).
        Affine2 toScreen{box.scale, 0, 0, -box.scale, box.offsetX, static_cast<float>(height) - box.offsetY};
        for (const UiNode& node : nodes) {
            if (!node.image && !node.text && !node.sphere) continue;
            SDL_Rect area{static_cast<int>(std::floor(box.offsetX + node.clip.x * box.scale)),
                          static_cast<int>(std::floor(height - (box.offsetY + node.clip.yMax() * box.scale))),
                          static_cast<int>(std::ceil(node.clip.width * box.scale)),
                          static_cast<int>(std::ceil(node.clip.height * box.scale))};
            if (area.w <= 0 || area.h <= 0) continue;
            SetClip(&area);
            ++sampleOrder;
            if (node.image) DrawImage(node, toScreen);
            if (sampling && node.button && node.button->isActiveAndEnabled()) SampleButton(node, toScreen);
            if (node.sphere) DrawSphereImage(node, toScreen);
            if (node.text) DrawText(node, toScreen, box.scale);
        }
        Flush();
        // Forget the layouts of labels that have not been drawn for a while.
        long long now = Time::frameCount();
        if (now % 256 == 0)
            std::erase_if(labels,
                          [now](const auto& kv) { return kv.second.layout.lastUsedFrame + 256 < now; });
    }
};

TextureId Renderer::State::MakeSphereTexture(const Material& m) {
    const int size = kSphereTextureSize;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return 0;
    const Vector3 light =
        Vector3{-0.45f, 0.6f, 0.66f}.Normalized();  // from the upper left, towards the viewer
    const Vector3 halfway = (light + Vector3{0, 0, 1}).Normalized();
    const SpherePattern::Accent pattern = SpherePattern::Get();
    for (int py = 0; py < size; ++py) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + py * surface->pitch);
        for (int px = 0; px < size; ++px) {
            float x = (px + 0.5f) / size * 2.0f - 1.0f, y = 1.0f - (py + 0.5f) / size * 2.0f;
            float r2 = x * x + y * y;
            float coverage = std::clamp((1.0f - std::sqrt(r2)) * size * 0.5f, 0.0f, 1.0f);  // smooth edge
            if (coverage <= 0) {
                row[px] = 0;
                continue;
            }
            Vector3 n{x, y, std::sqrt(std::max(0.0f, 1.0f - r2))};
            // The pattern lives on the sphere: latitude and longitude.
            float lat = std::asin(std::clamp(n.y, -1.0f, 1.0f)), lon = std::atan2(n.x, n.z);
            bool accent = pattern && pattern(m.pattern, {x, y, r2, lat, lon});
            Color base = accent ? m.accentColor : m.baseColor;
            float diffuse = std::max(0.0f, Vector3::Dot(n, light));
            float shade = 0.35f + 0.75f * diffuse;
            float spec = m.gloss * std::pow(std::max(0.0f, Vector3::Dot(n, halfway)), 48.0f);
            auto channel = [&](float c) {
                return static_cast<Uint32>(std::lround(std::clamp(c * shade + spec, 0.0f, 1.0f) * 255.0f));
            };
            Uint32 alpha =
                static_cast<Uint32>(std::lround(std::clamp(base.a * coverage, 0.0f, 1.0f) * 255.0f));
            row[px] = (alpha << 24) | (channel(base.r) << 16) | (channel(base.g) << 8) | channel(base.b);
        }
    }
    return textures.Create(surface);  // the surface goes with the request
}

Renderer::Renderer(SDL_Renderer* target, Replay replay, SDL_Window* window)
    : s(std::make_unique<State>(target, replay, window)) {}

Renderer::~Renderer() = default;

void Renderer::Draw() {
    State& st = *s;
    st.stats = {};
    // The output's size is read from the window: no call here touches the renderer's context.
    SDL_GetRendererOutputSize(st.target, &st.width, &st.height);
    // SDL resets the viewport of a resized window from the event pump; with the renderer on a
    // thread of its own that is kept from it (Window), and the drawing does it, in order.
    if (st.thread && (st.width != st.listWidth || st.height != st.listHeight)) st.list.ResetViewport();
    st.listWidth = st.width, st.listHeight = st.height;
    st.art.screenCap = std::max(st.width, st.height);  // no picture needs more than the screen
    st.clipOn = true;                                  // force the reset below
    st.SetClip(nullptr);
    st.list.Blend(SDL_BLENDMODE_BLEND);
    st.list.Clear(DrawColor{0, 0, 0, 255});
    st.DrawWorld();
    st.DrawInterface();
    st.SetClip(nullptr);
    st.art.EndFrame();  // frees what the frame replaced, after its drawing
    if (st.skipUnchanged) st.NoteUnchanged();
    if (st.stats.unchanged)
        st.list.Reset();
    else
        st.RunInPlace();
}

void Renderer::Present() {
    if (s->stats.unchanged) {
        s->list.Reset();
        return;
    }
    if (s->thread) {
        s->thread->Submit(s->list, true);
        return;
    }
    s->RunInPlace();
    SDL_RenderPresent(s->target);
}

void Renderer::Finish() {
    if (s->thread) s->thread->Wait();
}

void Renderer::SkipUnchangedFrames(bool skip) {
    if (skip == s->skipUnchanged) return;
    s->skipUnchanged = skip;
    s->haveLast = false;
}

void Renderer::DrawNextFrame() {
    s->forceNext = true;
}

bool Renderer::threaded() const {
    return s->thread != nullptr;
}

Renderer::Presented Renderer::presented() const {
    Presented p;
    if (!s->thread) return p;
    const RenderThread::Times& t = s->thread->presented();
    p.frame = t.frame;
    p.drawCpu = t.drawCpu;
    p.presentCpu = t.presentCpu;
    p.handed = t.handed;
    p.shown = t.shown;
    return p;
}

Status Renderer::SaveScreenshot(const std::string& path) {
    // Pictures still being made on the workers are in the picture, and a frame left out is not in
    // the target: the frame is drawn again.
    if (s->stats.unchanged) s->forceNext = true;
    if (s->art.Pending() || s->stats.unchanged) {
        s->art.Finish();
        Draw();
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s->target, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return Error{std::string("screenshot: ") + SDL_GetError()};
    Status result = Ok{};
    // Read where the drawing is done: on the render thread, after the frame recorded so far.
    std::string failed;
    if (s->thread) {
        failed = s->thread->ReadBack(s->list, shot->pixels, shot->pitch);
    } else {
        s->RunInPlace();
        failed = s->replay->ReadPixels(shot->pixels, shot->pitch);
    }
    if (!failed.empty())
        result = Error{"screenshot: " + failed};
    else if (SavePicture(shot, path) != 0)
        result = Error{"screenshot: cannot write " + path + ": " + IMG_GetError()};
    SDL_FreeSurface(shot);
    return result;
}

Status Renderer::SaveLabelReport(const std::string& path) {
    State& st = *s;
    if (st.art.Pending()) st.art.Finish();
    st.samples = {};
    st.sampleOrder = 0;
    st.sampling = true;
    Draw();
    st.sampling = false;
    st.hideText = true;
    Draw();
    st.hideText = false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(st.target, &w, &h);
    std::vector<uint32_t> behind(static_cast<size_t>(w) * h);
    std::string failed = st.thread ? st.thread->ReadBack(st.list, behind.data(), w * 4)
                                   : (st.RunInPlace(), st.replay->ReadPixels(behind.data(), w * 4));
    Draw();  // the frame as it was, labels and all
    if (!failed.empty()) return Error{"label report: " + failed};
    return LabelContrast::Write(path, st.samples, behind.data(), w, h);
}

void Renderer::SetClipInsideOutput(bool inside) {
    s->clipInsideOutput = inside;
}

const Renderer::Stats& Renderer::stats() const {
    return s->stats;
}
ArtCache& Renderer::art() {
    return s->art;
}
GlyphAtlas& Renderer::glyphs() {
    return s->atlas;
}

}  // namespace zuv
