// nginx as a child process on 127.0.0.1 and a free port, running one of the shipped server blocks of
// deploy/nginx/ with some of its directives rewritten for the test; stopped when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs a real nginx for the tests, confined to one folder and one loopback port. A shipped site
// file is read and rewritten line by line, and the caller's function turns the chosen port into
// that text. Start writes the configuration, spawns nginx and polls the port until a connection
// succeeds; Stop, also run by the destructor, ends the child and reaps it. The process id is the
// shared state: zero means there is no child to stop.
extern char** environ;

namespace e2e {

// A file that cannot be opened gives an empty string, not an error.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A shipped server block with every directive that starts with one of the rewrites' first texts
// replaced by its second (an empty one drops the line).
inline std::string ShippedSite(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& rewrites) {
    std::istringstream site(ReadFile(std::string(ZUV_SOURCE_DIR_FOR_TESTS) + "/deploy/nginx/" + name));
    std::string out;
    for (std::string line; std::getline(site, line);) {
        // On an empty or blank line the search returns npos, which substr would throw on; the
        // clamp to the line's length gives an empty directive instead.
        const std::string directive = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        // Matching is by prefix, so the trailing space matters: "ssl_certificate " leaves
        // "ssl_certificate_key" alone. Each start is tested against the original directive, so the
        // last match wins.
        for (const auto& [start, replacement] : rewrites)
            if (directive.rfind(start, 0) == 0) line = replacement.empty() ? "" : "    " + replacement;
        out += line + "\n";
    }
    return out;
}

class LocalNginx {
public:
    // `dir` holds nginx's configuration, logs and temporary files.
    explicit LocalNginx(std::string dir) : dir_(std::move(dir)) {}
    ~LocalNginx() { Stop(); }
    // Two copies would both signal and reap the same child.
    LocalNginx(const LocalNginx&) = delete;
    LocalNginx& operator=(const LocalNginx&) = delete;

    // Starts nginx on a free port with the server block `siteFor(port)`; empty, or why it cannot start.
    std::string Start(const std::function<std::string(int port)>& siteFor) {
        std::string binary;
        for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
            if (std::filesystem::exists(candidate)) binary = candidate;
        if (binary.empty()) return "nginx is not installed (scripts/bootstrap installs nginx-light)";
        const std::string t = dir_ + "/temp";
        std::filesystem::create_directories(t);
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreePort();
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before nginx is spawned.
            std::ofstream(dir_ + "/site.conf") << siteFor(port_);
            // With "daemon off" nginx stays the process that was spawned, so pid_ remains the one
            // to signal.
            std::ofstream(dir_ + "/nginx.conf")
                << "daemon off;\nworker_processes 1;\npid " << dir_ << "/nginx.pid;\nerror_log " << dir_
                << "/error.log;\nevents { worker_connections 64; }\nhttp {\n  client_body_temp_path " << t
                << "/body;\n  proxy_temp_path " << t << "/proxy;\n  fastcgi_temp_path " << t
                << "/fastcgi;\n  uwsgi_temp_path " << t << "/uwsgi;\n  scgi_temp_path " << t
                << "/scgi;\n  include " << dir_ << "/site.conf;\n}\n";
            std::vector<std::string> args = {binary, "-p", dir_, "-e", dir_ + "/error.log", "-c", dir_ + "/nginx.conf"};
            std::vector<char*> argv;
            // These pointers refer into args, which must stay unchanged until the spawn.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (::posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                pid_ = 0;
                return "nginx cannot be started";
            }
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < deadline) {
                if (Accepts(port_)) return {};
                int status = 0;
                // nginx exited early and is now reaped; clearing pid_ keeps Stop from signalling
                // an id the system may reuse.
                if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Ends a child that is still running but never accepted within five seconds; after an
            // early exit it does nothing.
            Stop();
        }
        return "nginx did not start: " + ReadFile(dir_ + "/error.log");
    }

    // Waits until nginx is gone, so its folder can then be removed. Repeated calls are harmless.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);  // our own child, by its id
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    int port() const { return port_; }

private:
    // Binding to port 0 lets the kernel choose. The port is free again once the socket closes, so
    // another process could take it first; Start therefore picks a new one per attempt.
    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = -1;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    static bool Accepts(int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    std::string dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace e2e
