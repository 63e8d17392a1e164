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

// A page has neither the player's sound files nor the libraries that analyse them: it starts no
// import and lays no song again.
#ifdef __EMSCRIPTEN__
bool SongImporter::StartImport(const std::string&, const std::string&) {
    return false;
}

bool SongImporter::StartLayAgain(const MySong&, const std::string&) {
    return false;
}

bool SongImporter::Begin(Job) {
    return false;
}
#else
bool SongImporter::StartImport(const std::string& path, const std::string& difficulty) {
    return Begin(
        [path, difficulty](const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
            Result<PreparedSong> prepared = SongImport::Prepare(path, difficulty, progress, cancel);
            return prepared ? MySongs::Save(prepared->song, prepared->ogg, prepared->map)
                            : Result<MySong>(prepared.error());
        });
}

bool SongImporter::StartLayAgain(const MySong& song, const std::string& difficulty) {
    return Begin(
        [song, difficulty](const std::function<void(double)>& progress, const std::atomic<bool>* cancel) {
            Result<PreparedSong> prepared = SongImport::PrepareAgain(song, difficulty, progress, cancel);
            if (!prepared) return Result<MySong>(prepared.error());
            if (Status replaced = MySongs::Replace(prepared->song, prepared->map); !replaced)
                return Result<MySong>(replaced.error());
            return Result<MySong>(prepared->song);
        });
}

bool SongImporter::Begin(Job job) {
    if (worker) return false;
    work = std::make_shared<Work>();
    shownPercent = -1;
    worker = std::make_unique<std::thread>([w = work, job = std::move(job)] {
        w->outcome = job([&w](double done) { w->percent = static_cast<int>(done * 100); }, &w->cancel);
        w->done = true;
    });
    return true;
}
#endif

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
