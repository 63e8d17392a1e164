// Helpers shared by the test binaries: a scratch folder and a log listener.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

// A child process that reports to the test through a pipe, so that what a kill or a file-size
// limit does to it cannot touch the test's own process. `body` gets the pipe's write end; the
// child ends when it returns. pid is negative when no child could be made.
struct ReportingChild {
    pid_t pid = -1;
    int report = -1;  // the pipe's read end, the caller's to close
};
inline ReportingChild ForkReporting(const std::function<void(int report)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// A loopback HTTP server's stop() does nothing until its listener has begun, and the listener
// then runs for ever: wait for it to run before anything can stop it.
template <class Server>
void AwaitListening(const Server& server) {
    for (int i = 0; i < 5000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace zuv::test
