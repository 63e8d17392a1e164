// Helpers shared by the test binaries: a scratch folder and a log listener.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace zuv::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zuvtest-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }
    // The names in the folder, sorted.
    std::vector<std::string> List() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string path;
};

// Hears the log while it lives and keeps stderr quiet: for tests that provoke faults.
class LogCapture {
public:
    LogCapture() {
        Log::SetEcho(false);
        id = Log::AddListener([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() {
        Log::RemoveListener(id);
        Log::SetEcho(true);
    }
    bool Heard(std::string_view part) const {
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    int id = 0;
};

// A loopback HTTP server's stop() does nothing until its listener has begun, and the listener
// then runs for ever: wait for it to run before anything can stop it.
template <class Server>
void AwaitListening(const Server& server) {
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace zuv::test
