// The game's side of an import: the song is prepared and saved on a worker thread so that no frame
// waits for it, while the frame tick passes its progress on and, once it is over, hands the new
// song (or the reason it was refused) to the menu. One import at a time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "import/MySongs.h"
#include "platform/core/Component.h"
#include "platform/core/Result.h"

class SongImporter : public zuv::Component {
public:
    static SongImporter* instance;

    // Hears the share done (0 to 1) when it changes by a whole percent, on the main thread.
    std::function<void(double done)> onProgress;
    // Hears the outcome on the main thread: the saved song, or why nothing was added.
    std::function<void(const zuv::Result<MySong>& song)> onDone;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    ~SongImporter() override;

    // False (and nothing starts) while another import is under way.
    bool StartImport(const std::string& path, const std::string& difficulty);
    // Lays an imported song's level again at another difficulty, from the song as it is kept; the
    // outcome is the song's new listing. False while another import is under way.
    bool StartLayAgain(const MySong& song, const std::string& difficulty);
    bool busy() const { return worker != nullptr; }

private:
    struct Work;
    std::shared_ptr<Work> work;
    std::unique_ptr<std::thread> worker;
    int shownPercent = -1;
    using Job = std::function<zuv::Result<MySong>(const std::function<void(double)>& progress,
                                                  const std::atomic<bool>* cancel)>;
    bool Begin(Job job);
    void Finish();
};
