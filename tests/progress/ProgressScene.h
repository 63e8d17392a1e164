// A progress store built as the game's scene builds it: DATA on its own object, the four counters
// on label objects, a store file in a scratch folder that outlives restarts of the app.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "progress/DATA.h"
#include "support/TestSupport.h"

namespace progress_test {

using ScratchDir = zuv::test::TempDir;

using LogLines = zuv::test::LogCapture;

// What a start of the app does for its progress alone: a new engine, the store opened at
// `storePath`, DATA woken on an empty catalogue and without labels.
inline DATA* StartProgressOwner(const std::string& storePath) {
    zuv::Headless::Install();
    zuv::KeyValueStore::OpenAt(storePath);
    zuv::GameObject* root = zuv::GameObject::Create("DATA");
    root->SetActive(false);
    DATA* data = root->AddComponent<DATA>();
    data->AssetData = R"({"Level": []})";
    root->SetActive(true);
    zuv::Headless::Frame();
    return data;
}

// Another program on the store file: a connection of its own that holds the write lock while it
// lives, as an editor of the file or a backup tool in the middle of a write would.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& path) : path(path) {}
    ~OtherProgram() {
        if (holding) store->Rollback();
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    }
    bool HoldWriteLock() {
        store.emplace(path);
        holding = store->Begin() && store->SetInt("KEY_OTHER_PROGRAM", 1);
        return holding;
    }
    // A lock that keeps even readers out (what SQLite's exclusive lock is on the file: a write
    // lock on its lock bytes), held by a process of its own, since a process never conflicts with
    // its own locks. Every connection to the file must be closed first: in WAL mode each one holds
    // a shared lock on those bytes while it is open.
    bool HoldExclusive() {
        int ready[2];
        if (::pipe(ready) != 0) return false;
        holder = ::fork();
        if (holder == 0) {
            int fd = ::open(path.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0x40000000;  // the pending, reserved and shared bytes
            lock.l_len = 512;
            char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            for (int i = 0; i < 600; ++i) ::sleep(1);  // bounded: killed long before
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 0;
        bool ok = holder > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
        return ok;
    }

private:
    std::string path;
    std::optional<zuv::KeyValueStore> store;
    bool holding = false;
    pid_t holder = -1;
};

class ProgressScene {
public:
    ProgressScene() { Restart(); }
    ~ProgressScene() {
        zuv::Headless::Install();
        DATA::listLevels.clear();
    }

    // What a new start of the app does: a new engine, the store opened again, DATA built and woken.
    void Restart(const std::string& catalogue = R"({"Level": []})") {
        zuv::Headless::Install();
        zuv::KeyValueStore::OpenAt(dir.path + "/progress.db");
        zuv::GameObject* root = zuv::GameObject::Create("DATA");
        root->SetActive(false);
        data = root->AddComponent<DATA>();
        data->AssetData = catalogue;
        starMenu = Label("txtStarMenu");
        diamondMenu = Label("txtDiamondMenu");
        diamondWin = Label("txtDiamondWin");
        diamondEnd = Label("txtDiamondEnd");
        data->txtStarMenu = starMenu;
        data->txtDiamondMenu = diamondMenu;
        data->txtDiamondWin = diamondWin;
        data->txtDiamondEnd = diamondEnd;
        root->SetActive(true);
        zuv::Headless::Frame();
    }

    static zuv::KeyValueStore& Store() { return zuv::KeyValueStore::Instance(); }
    int32_t Balance() const { return Store().GetInt("KEY_DIAMOND"); }

    ScratchDir dir;
    DATA* data = nullptr;
    zuv::Text* starMenu = nullptr;
    zuv::Text* diamondMenu = nullptr;
    zuv::Text* diamondWin = nullptr;
    zuv::Text* diamondEnd = nullptr;

private:
    static zuv::Text* Label(const char* name) {
        zuv::Text* text = zuv::GameObject::Create(name)->AddComponent<zuv::Text>();
        text->SetText("-");
        return text;
    }
};

}  // namespace progress_test
