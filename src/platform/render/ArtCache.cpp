#include "platform/render/ArtCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/Log.h"
#include "platform/io/Resources.h"

namespace zuv {

namespace {
constexpr float kMinSide = 32.0f;
constexpr int kWorkerThreads = 2;
// A page has one thread: its pictures are made between frames, this long of each at most (and at
// least one picture a frame).
constexpr std::chrono::microseconds kPageSlice{4000};
constexpr long long kUploadBytesPerFrame = 16ll << 20;  // finished pictures turned into textures a frame
constexpr int kLargeBlock = 256 * 1024;                 // bytes: a picture of about 256 x 256 pixels and up

// The picture at width x height (0 x 0: its own size); null with the reason in `error`.
SDL_Surface* LoadSvg(const std::string& path, int width, int height, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Surface* surface = width > 0 ? IMG_LoadSizedSVG_RW(file, width, height) : IMG_LoadSVG_RW(file);
    SDL_RWclose(file);
    if (!surface) error = IMG_GetError();
    return surface;
}
}  // namespace

// A picture rasterised on a worker, waiting to become a texture.
struct ArtCache::Made {
    std::string name;
    float scale = 0;
    SDL_Surface* surface = nullptr;
    std::string error;
    long long generation = 0;
};

// A few threads that rasterise what Ask queued; the results wait in `made` for Collect.
struct ArtCache::Workers {
    struct Job {
        std::string name, path;
        int width = 0, height = 0;
        float scale = 0;
        long long generation = 0;
    };
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    std::vector<Made> made;
    int busy = 0;
    long long generation = 0;
    bool stop = false;
    std::vector<std::thread> threads;

    Workers() {
#ifndef __EMSCRIPTEN__
        for (int i = 0; i < kWorkerThreads; ++i) threads.emplace_back([this] { Run(); });
#endif
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        for (Made& m : made) SDL_FreeSurface(m.surface);
    }
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (stop) return;
            MakeOne(lock);
        }
    }
    // The next job, rasterised with the lock let go.
    void MakeOne(std::unique_lock<std::mutex>& lock) {
        Job job = std::move(jobs.front());
        jobs.pop_front();
        ++busy;
        lock.unlock();
        Made result{job.name, job.scale, nullptr, {}, job.generation};
        result.surface = LoadSvg(job.path, job.width, job.height, result.error);
        lock.lock();
        --busy;
        made.push_back(std::move(result));
        if (jobs.empty() && busy == 0) idle.notify_all();
    }
    // Without threads (a page): what is queued, made here until `slice` is spent.
    void MakeFor(std::chrono::microseconds slice) {
        const auto end = std::chrono::steady_clock::now() + slice;
        std::unique_lock<std::mutex> lock(mutex);
        while (!jobs.empty()) {
            MakeOne(lock);
            if (std::chrono::steady_clock::now() >= end) return;
        }
    }
};

ArtCache::ArtCache(Textures& t) : textures(t) {
#if defined(__GLIBC__)
    // Pictures and their textures are the game's large blocks. With a fixed threshold each one
    // is mapped on its own and goes back to the system when freed; with the library's sliding
    // one they come from the heap, and a freed level's backgrounds leave holes there that stay
    // resident.
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

ArtCache::~ArtCache() {
    workers.reset();
    Clear();
    textures.Destroy(blank);
}

void ArtCache::EndFrame() {
    for (TextureId texture : retired) textures.Destroy(texture);
    retired.clear();
    // A level was prepared this frame: the world's pictures it no longer shows may go. A run
    // starts: what was not drawn since its level was prepared (a loading screen) may go too.
    if (sweepDue)
        Sweep(frame);
    else if (holdSizes && !wasHolding)
        Sweep(preparedFrame);
    sweepDue = false;
    wasHolding = holdSizes;
    ++frame;
}

void ArtCache::Clear() {
    for (TextureId texture : retired) textures.Destroy(texture);
    retired.clear();
    for (auto& [name, entry] : entries) textures.Destroy(entry.texture);
    entries.clear();
    bytes = 0;
    if (workers) {
        // What is still being made belongs to the pictures just forgotten.
        std::lock_guard<std::mutex> lock(workers->mutex);
        ++workers->generation;
        workers->jobs.clear();
    }
}

void ArtCache::LevelPrepared() {
    preparedFrame = frame;
    sweepDue = true;
}

// Frees the pictures not drawn since frame `since`, the largest first, until keepUnusedBytes of
// them are left.
void ArtCache::Sweep(long long since) {
    std::vector<Entry*> unused;
    for (auto& [name, entry] : entries)
        if (entry.texture && entry.lastUse < since) unused.push_back(&entry);
    std::sort(unused.begin(), unused.end(),
              [](const Entry* a, const Entry* b) { return a->bytes < b->bytes; });
    long long kept = 0;
    bool freed = false;
    for (Entry* entry : unused) {
        if (kept + entry->bytes <= keepUnusedBytes) {
            kept += entry->bytes;
            continue;
        }
        textures.Destroy(entry->texture);  // EndFrame: after the frame's drawing
        bytes -= entry->bytes;
        *entry = Entry{
            0, 0, entry->pendingScale, entry->naturalWidth, entry->naturalHeight, 0, entry->lastUse, false};
        ++evictCount;
        freed = true;
    }
#if defined(__GLIBC__)
    // The freed pixels and the rasteriser's buffers go back to the system, not only to the heap.
    if (freed) malloc_trim(0);
#endif
}

TextureId ArtCache::Blank() {
    if (!blank) {
        const uint32_t clear = 0;
        blank = textures.Create(1, 1, &clear);
    }
    return blank;
}

bool ArtCache::Pending() const {
    if (!workers) return false;
    std::lock_guard<std::mutex> lock(workers->mutex);
    return !workers->jobs.empty() || workers->busy > 0 || !workers->made.empty();
}

void ArtCache::Finish() {
    if (!workers) return;
#ifdef __EMSCRIPTEN__
    workers->MakeFor(std::chrono::hours(1));
#endif
    {
        std::unique_lock<std::mutex> lock(workers->mutex);
        workers->idle.wait(lock, [this] { return workers->jobs.empty() && workers->busy == 0; });
    }
    Collect(-1);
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
            if (stop && (*stop == '"' || (stop[0] == 'p' && stop[1] == 'x')))
                return static_cast<int>(std::lround(v));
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

// The texture of a picture just rasterised (here or on a worker); frees the surface.
bool ArtCache::Install(const std::string& name, Entry& entry, SDL_Surface* surface, float scale) {
    ++rasterCount;
    if (entry.naturalWidth == 0) {
        entry.naturalWidth = surface->w;
        entry.naturalHeight = surface->h;
    }
    const long long size = 4ll * surface->w * surface->h;
    // The surface goes with the request: the texture is made where the drawing is replayed.
    const TextureId texture = textures.Create(surface);
    if (!texture) {
        Log::Line("art texture failed: " + name);
        return false;
    }
    if (entry.texture) retired.push_back(entry.texture);
    bytes += size - entry.bytes;
    entry.texture = texture;
    entry.bytes = size;
    entry.scale = scale;
    return true;
}

bool ArtCache::Rasterise(const std::string& name, Entry& entry, float scale) {
    std::string path = Resources::FindPath("art/" + name + ".svg");
    if (path.empty()) {
        Log::Line("art missing: content/art/" + name + ".svg (drawn as a plain rectangle)");
        return false;
    }
    int width = std::max(1, static_cast<int>(std::lround(entry.naturalWidth * scale)));
    int height = std::max(1, static_cast<int>(std::lround(entry.naturalHeight * scale)));
    // Width and height 0 give the picture's own size (the first load, to learn it).
    std::string error;
    SDL_Surface* surface =
        entry.naturalWidth > 0 ? LoadSvg(path, width, height, error) : LoadSvg(path, 0, 0, error);
    if (!surface) {
        Log::Line("art unreadable: content/art/" + name + ".svg: " + error);
        return false;
    }
    if (holdSizes) ++lateCount;
    return Install(name, entry, surface, scale);
}

// Queues the picture for a worker at `scale` (its natural size is known).
void ArtCache::Ask(const std::string& name, Entry& entry, float scale) {
    std::string path = Resources::FindPath("art/" + name + ".svg");
    if (path.empty()) {  // gone since it was first found: drawn as what it has, or a rectangle
        Log::Line("art missing: content/art/" + name + ".svg (drawn as a plain rectangle)");
        entry.missing = !entry.texture;
        entry.pendingScale = 1e30f;  // never asked for again
        return;
    }
    if (!workers) workers = std::make_unique<Workers>();
    Workers::Job job;
    job.name = name;
    job.path = std::move(path);
    job.width = std::max(1, static_cast<int>(std::lround(entry.naturalWidth * scale)));
    job.height = std::max(1, static_cast<int>(std::lround(entry.naturalHeight * scale)));
    job.scale = scale;
    {
        std::lock_guard<std::mutex> lock(workers->mutex);
        job.generation = workers->generation;
        workers->jobs.push_back(std::move(job));
    }
    workers->wake.notify_one();
    entry.pendingScale = scale;
    if (holdSizes) ++lateCount;
}

// Turns what the workers made into textures, up to about byteBudget bytes (-1: all of it).
void ArtCache::Collect(long long byteBudget) {
    if (!workers) return;
#ifdef __EMSCRIPTEN__
    if (byteBudget >= 0) workers->MakeFor(kPageSlice);
#endif
    std::vector<Made> ready;
    {
        std::lock_guard<std::mutex> lock(workers->mutex);
        size_t take = 0;
        long long sum = 0;
        while (take < workers->made.size() && (byteBudget < 0 || sum < byteBudget)) {
            const SDL_Surface* surface = workers->made[take].surface;
            sum += surface ? 4ll * surface->w * surface->h : 0;
            ++take;
        }
        ready.assign(std::make_move_iterator(workers->made.begin()),
                     std::make_move_iterator(workers->made.begin() + take));
        workers->made.erase(workers->made.begin(), workers->made.begin() + take);
        if (ready.empty()) return;
        for (Made& m : ready)
            if (m.generation != workers->generation) {
                SDL_FreeSurface(m.surface);  // asked for before a Clear
                m.surface = nullptr;
                m.error.clear();
                m.name.clear();
            }
    }
    for (Made& m : ready) {
        auto it = m.name.empty() ? entries.end() : entries.find(m.name);
        if (it == entries.end()) {
            SDL_FreeSurface(m.surface);
            continue;
        }
        Entry& entry = it->second;
        if (entry.pendingScale == m.scale) entry.pendingScale = 0;
        if (!m.surface) {
            Log::Line("art unreadable: content/art/" + m.name + ".svg: " + m.error);
            if (!entry.texture) entry.missing = true;
            continue;
        }
        if (m.scale <= entry.scale && entry.texture) {
            SDL_FreeSurface(m.surface);  // a larger one came first
            continue;
        }
        Install(m.name, entry, m.surface, m.scale);
    }
}

TextureId ArtCache::Get(const std::string& name, float pixelWidth, float pixelHeight) {
    if (name.empty()) return 0;
    if (rasteriseAhead && collectedFrame != frame) {
        collectedFrame = frame;
        Collect(kUploadBytesPerFrame);
    }
    auto it = entries.find(name);
    if (it == entries.end()) {
        it = entries.emplace(name, Entry{}).first;
        std::string path = Resources::FindPath("art/" + name + ".svg");
        // Without a size in its tag, a first rasterisation at its own size tells it.
        if (path.empty() || (!ReadNaturalSize(path, it->second) && !Rasterise(name, it->second, 1.0f))) {
            if (path.empty())
                Log::Line("art missing: content/art/" + name + ".svg (drawn as a plain rectangle)");
            it->second.missing = true;
            return 0;
        }
    }
    Entry& entry = it->second;
    if (entry.missing) return 0;
    entry.lastUse = frame;
    // Pixels per SVG unit that the drawing needs, rounded up to a step of ~41 % so that a sprite
    // growing on screen is rasterised a few times at most.
    float need = std::max(pixelWidth / entry.naturalWidth, pixelHeight / entry.naturalHeight);
    // Never a sliver: a picture drawn very small (fading in from scale 0) is still made at least
    // kMinSide pixels on its shorter side, or its own size when smaller; the software rasteriser
    // fails on textures of a pixel or two.
    const float floor =
        std::min(1.0f, kMinSide / static_cast<float>(std::min(entry.naturalWidth, entry.naturalHeight)));
    need = std::max({need, floor, minScale});
    const int side = screenCap > 0 ? std::min(maxSide, screenCap) : maxSide;
    float cap = side / static_cast<float>(std::max(entry.naturalWidth, entry.naturalHeight));
    need = std::min(need, cap);
    if (!entry.texture || (need > entry.scale * 1.001f && !holdSizes)) {
        float step = std::pow(2.0f, std::ceil(std::log2(std::max(need, 1e-3f)) * 2.0f) / 2.0f);
        const float scale = std::max(std::min(step, cap), minScale);
        if (rasteriseAhead) {
            if (entry.pendingScale < scale * 0.999f) Ask(name, entry, scale);
            return entry.texture ? entry.texture : Blank();
        }
        if (!Rasterise(name, entry, scale) && !entry.texture) {
            entry.missing = true;  // unreadable: said once, drawn as a plain rectangle from now on
            return 0;
        }
    }
    return entry.texture;
}

}  // namespace zuv
