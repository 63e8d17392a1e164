// The published songs as a player meets them: nginx on 127.0.0.1 serves the packed archives over
// HTTPS with the shipped server block, its certificate made here by a CA of our own; the game trusts
// that CA through --content-ca, downloads level 2 once and finds it in the cache the next time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs the real game three times against one nginx child and judges each run by its exit code, its
// download events and the file left in its data folder. Everything lives in one temporary folder
// that SetUp fills with archives. MakeCertificates has to come before StartNginx, because the
// server block names the certificate files, and StartNginx leaves behind the port from which
// PlayLevel2 builds its address. The runs share a data folder, so their order matters: each starts
// from the cache the previous one left.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Binds to port 0, so the kernel picks an unused port, and reads the choice back with getsockname.
// The socket is closed again to let nginx bind the same port; until then another process may take
// it, which is why StartNginx asks for a new port on each attempt. Returns -1 when binding fails.
int FreePort() {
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

// Tells whether something listens on the loopback port. The probe connects and closes without
// sending a request, so it adds no line to the access log that the test counts.
bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The shipped server block, pointed at this test's port, certificate and folder.
std::string SiteConfig(const std::string& dir, int port) {
    std::string site = ReadAll(std::string(ZUV_SOURCE_DIR_FOR_TESTS) + "/deploy/nginx/zuvstepper-content.conf");
    // Each pattern starts at the line break, so the directive is replaced together with its
    // indentation. $1 carries over whatever followed the port in the listen line. The space after
    // ssl_certificate keeps that pattern off the ssl_certificate_key line. The access_log pattern
    // takes any format or buffer options with it, so nginx writes each line at once and the log
    // can be read while it runs.
    const std::pair<const char*, std::string> lines[] = {
        {R"(\n\s*listen 443 ([^;]*);)", "\n    listen 127.0.0.1:" + std::to_string(port) + " $1;"},
        {R"(\n\s*listen \[::\]:443[^;]*;)", ""},
        {R"(\n\s*ssl_certificate [^;]*;)", "\n    ssl_certificate " + dir + "/server.pem;"},
        {R"(\n\s*ssl_certificate_key [^;]*;)", "\n    ssl_certificate_key " + dir + "/server.key;"},
        {R"(\n\s*root [^;]*;)", "\n    root " + dir + "/root;"},
        {R"(\n\s*access_log [^;]*;)", "\n    access_log " + dir + "/access.log;"},
    };
    // A pattern that matches nothing leaves the text as it was, without an error, so a reworded
    // directive in the shipped file has to be followed here.
    for (const auto& [pattern, replacement] : lines) site = std::regex_replace(site, std::regex(pattern), replacement);
    return site;
}

class NginxDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; a folder left behind
        // under a reused id is cleared first.
        dir = (fs::temp_directory_path() / ("zuv_nginx_" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir + "/root/zuvstepper/songs");
        fs::create_directories(dir + "/temp");
        ::chmod(dir.c_str(), 0755);  // nginx's workers read the archives as an unprivileged user
        for (const auto& archive : fs::directory_iterator(std::string(ZUV_BINARY_DIR) + "/content/server"))
            fs::copy_file(archive.path(), dir + "/root/zuvstepper/songs/" + archive.path().filename().string());
    }

    void TearDown() override {
        // The check matters because kill with 0 would signal the whole process group of the test.
        // StartNginx sets the id back to 0 whenever no child is left.
        if (nginx > 0) {
            ::kill(nginx, SIGTERM);  // our own child, by its id
            int status = 0;
            ::waitpid(nginx, &status, 0);
        }
        // With an error code remove_all does not throw, so a file that cannot be deleted does not
        // fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A CA of our own and a certificate for 127.0.0.1 signed by it.
    bool MakeCertificates() {
        // The address goes into the subjectAltName as an IP entry because clients check a numeric
        // host against that, and the third openssl command reads this file.
        WriteAll(dir + "/san.ext", "subjectAltName=IP:127.0.0.1\n");
        // Holds an opening quote and the folder; each use adds a file name and the closing quote,
        // so q + "ca.key'" becomes one quoted shell word.
        std::string q = "'" + dir + "/";
        std::string commands =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=ZUV Stepper test CA' -keyout " + q +
            "ca.key' -out " + q + "ca.pem' && openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + q +
            "server.key' -out " + q + "server.csr' && openssl x509 -req -days 2 -in " + q + "server.csr' -CA " + q +
            "ca.pem' -CAkey " + q + "ca.key' -CAcreateserial -extfile " + q + "san.ext' -out " + q + "server.pem'";
        // The parentheses send the output of all three commands to the log, and the && between
        // them stops at the first failure. The keys are made without a passphrase, so nginx can
        // start unattended.
        return std::system(("(" + commands + ") >" + q + "openssl.log' 2>&1").c_str()) == 0;
    }

    // Starts nginx on a free port; empty, or why it cannot start.
    std::string StartNginx() {
        std::string binary;
        // There is no break, so the last candidate that exists is used.
        for (const char* candidate : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
            if (fs::exists(candidate)) binary = candidate;
        if (binary.empty()) return "nginx is not installed (scripts/bootstrap installs nginx-light)";
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = FreePort();
            WriteAll(dir + "/site.conf", SiteConfig(dir, port));
            std::string t = dir + "/temp";
            // With the daemon off, the spawned process stays the nginx master, so its id can be
            // signalled and waited for. The temp paths move into the test's folder because the
            // built-in ones may need root.
            WriteAll(dir + "/nginx.conf", "daemon off;\nworker_processes 1;\npid " + dir + "/nginx.pid;\nerror_log " +
                                              dir + "/error.log;\nevents { worker_connections 64; }\nhttp {\n" +
                                              "  client_body_temp_path " + t + "/body;\n  proxy_temp_path " + t +
                                              "/proxy;\n  fastcgi_temp_path " + t + "/fastcgi;\n  uwsgi_temp_path " +
                                              t + "/uwsgi;\n  scgi_temp_path " + t + "/scgi;\n  include " + dir +
                                              "/site.conf;\n}\n");
            std::vector<std::string> args = {binary, "-p", dir, "-e", dir + "/error.log", "-c", dir + "/nginx.conf"};
            std::vector<char*> argv;
            // argv points into the strings of args, so args must stay unchanged until the spawn.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (::posix_spawn(&nginx, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
                // After a failed spawn the id is unspecified, and TearDown must not signal it.
                nginx = 0;
                return "nginx cannot be started";
            }
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < deadline) {
                if (Accepts(port)) return {};
                int status = 0;
                // With WNOHANG this gives 0 while nginx runs and its id once it has exited, for
                // example because the port was taken. The child is then reaped, so the id is
                // cleared and the next attempt begins without waiting out the five seconds.
                if (::waitpid(nginx, &status, WNOHANG) == nginx) {
                    nginx = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Still running but not accepting at the deadline: it is stopped and reaped, so that
            // no second nginx shares the folder.
            if (nginx > 0) {
                ::kill(nginx, SIGTERM);
                ::waitpid(nginx, nullptr, 0);
                nginx = 0;
            }
        }
        return "nginx did not start: " + ReadAll(dir + "/error.log");
    }

    struct Run {
        int exitCode = -1;
        std::string output;
        std::vector<nlohmann::json> downloads;
    };

    // Plays level 2 in a shell and collects its download events in trace order. The content
    // address is a prefix to which the level number is added, giving song_2 here.
    Run PlayLevel2(const std::string& extra) {
        Run run;
        std::string trace = dir + "/trace.jsonl", out = dir + "/out.txt";
        // Without this, a run that writes no trace would be credited with the events of the run
        // before.
        fs::remove(trace);
        std::string command = std::string(ZUV_BINARY_DIR) +
                              "/zuvstepper play-map --level 2 --autoplay --headless --content-url "
                              "https://127.0.0.1:" + std::to_string(port) + "/zuvstepper/songs/song_ --data-dir '" +
                              dir + "/data' --trace '" + trace + "' " + extra + " >'" + out + "' 2>&1";
        int status = std::system(command.c_str());
        // system returns a wait status, not an exit code; a shell ended by a signal counts as -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadAll(out);
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            // Parsing without exceptions marks a broken line, such as one cut short, as discarded,
            // and it is skipped.
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_discarded() && e["ev"] == "download") run.downloads.push_back(e);
        }
        return run;
    }

    std::string dir;
    pid_t nginx = 0;
    int port = 0;
};

TEST_F(NginxDelivery, ThePublishedSongIsDownloadedOverVerifiedHttpsOnceThenCached) {
    ASSERT_TRUE(MakeCertificates()) << ReadAll(dir + "/openssl.log");
    if (std::string why = StartNginx(); !why.empty()) GTEST_SKIP() << why;
    const std::string archive = ReadAll(dir + "/root/zuvstepper/songs/song_2");

    // Without our CA the certificate is not trusted: no song, and nothing cached.
    Run untrusted = PlayLevel2("");
    EXPECT_EQ(untrusted.exitCode, 2) << untrusted.output;
    ASSERT_FALSE(untrusted.downloads.empty()) << untrusted.output;
    EXPECT_EQ(untrusted.downloads.back()["state"], "error");
    EXPECT_FALSE(fs::exists(dir + "/data/song_2"));

    Run first = PlayLevel2("--content-ca '" + dir + "/ca.pem'");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_FALSE(first.downloads.empty());
    EXPECT_EQ(first.downloads.front()["state"], "start");
    EXPECT_EQ(first.downloads.back()["state"], "done");
    EXPECT_EQ(first.downloads.back()["bytes"], archive.size());
    EXPECT_EQ(ReadAll(dir + "/data/song_2"), archive);

    // The single event proves the cache was used: a download would leave at least a start and a
    // done.
    Run second = PlayLevel2("--content-ca '" + dir + "/ca.pem'");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    ASSERT_EQ(second.downloads.size(), 1u);
    EXPECT_EQ(second.downloads[0]["state"], "hit");

    // The server saw the one verified download (the untrusted attempt never got past the handshake).
    std::string log = ReadAll(dir + "/access.log");
    size_t requests = 0;
    for (size_t at = log.find("GET /zuvstepper/songs/song_2"); at != std::string::npos;
         at = log.find("GET /zuvstepper/songs/song_2", at + 1))
        ++requests;
    EXPECT_EQ(requests, 1u) << log;
}

}  // namespace
