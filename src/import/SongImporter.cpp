#include "import/SongImporter.h"

#include <optional>

#include "import/SongImport.h"

using namespace zuv;

SongImporter* SongImporter::instance = nullptr;

// What the worker and the frame tick share: the progress as it goes, the outcome once it is there.
struct SongImporter::Work {
    std::atomic<int> percent{0};
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::optional<Result<MySong>> outcome;  // written by the worker before `done`, read after it
};

void SongImporter::Awake() {
    if (!instance) instance = this;
}

SongImporter::~SongImporter() {
    if (instance == this) instance = nullptr;
}

// A scene that goes away mid-import stops the work; what it had written is removed by the save
// itself or swept at the next start.
void SongImporter::OnDestroy() {
    if (!worker) return;
    work->cancel = true;
    worker->join();
    worker.reset();
}

bool SongImporter::StartImport(const std::string& path, const std::string& difficulty) {
    if (worker) return false;
#ifdef __EMSCRIPTEN__
    // A page has neither the player's sound files nor the libraries that analyse them.
    (void)path, (void)difficulty;
    return false;
#endif
    work = std::make_shared<Work>();
    shownPercent = -1;
#ifndef __EMSCRIPTEN__
    worker = std::make_unique<std::thread>([w = work, path, difficulty] {
        Result<PreparedSong> prepared = SongImport::Prepare(
            path, difficulty, [&w](double done) { w->percent = static_cast<int>(done * 100); }, &w->cancel);
        w->outcome = prepared ? MySongs::Save(prepared->song, prepared->ogg, prepared->map)
                              : Result<MySong>(prepared.error());
        w->done = true;
    });
#endif
    return true;
}

void SongImporter::Update() {
    if (!worker) return;
    // Read before the share: once the worker is done, the share read after it is its last, so the
    // player always sees the analysis reach its end before the song is added.
    const bool finished = work->done.load();
    if (int percent = work->percent.load(); percent != shownPercent) {
        shownPercent = percent;
        if (onProgress) onProgress(percent / 100.0);
    }
    if (finished) Finish();
}

void SongImporter::Finish() {
    worker->join();
    worker.reset();
    Result<MySong> outcome = std::move(*work->outcome);
    work.reset();
    if (onDone) onDone(outcome);
}
