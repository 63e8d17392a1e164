// The local content server (tools/contentserver) as a child process on 127.0.0.1 and a free port,
// serving the build's song archives (or another folder of them); stopped when the object goes.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace e2e {

class ContentServer {
public:
    explicit ContentServer(const std::string& portFile, const std::string& extra = "",
                           const std::string& dir = std::string(ZUV_BINARY_DIR) + "/content/server") {
        std::string binary = std::string(ZUV_BINARY_DIR) + "/zuvstepper-content-server";
        pid = fork();
        if (pid == 0) {
            std::string cmd = "exec '" + binary + "' --dir '" + dir + "' --port-file '" + portFile + "' " + extra +
                              " >/dev/null 2>&1";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 400 && port.empty(); ++i) {
            std::ifstream in(portFile);
            std::getline(in, port);
            if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ContentServer() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    bool up() const { return !port.empty(); }
    std::string url() const { return "http://127.0.0.1:" + port + "/song_"; }

private:
    pid_t pid = -1;
    std::string port;
};

}  // namespace e2e
