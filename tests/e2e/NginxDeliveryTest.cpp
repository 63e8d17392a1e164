// The published songs as a player meets them: nginx on 127.0.0.1 serves the packed archives over
// HTTPS with the shipped server block, its certificate made here by a CA of our own; the game trusts
// that CA through --content-ca, downloads level 2 once and finds it in the cache the next time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/LocalNginx.h"

namespace fs = std::filesystem;

namespace {

using e2e::ReadFile;

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The shipped server block, pointed at this test's port, certificate and folder: the lines of
// those directives are rewritten, the IPv6 listener dropped.
std::string SiteConfig(const std::string& dir, int port) {
    return e2e::ShippedSite("zuvstepper-content.conf",
                            {
                                {"listen 443 ", "listen 127.0.0.1:" + std::to_string(port) + " ssl http2;"},
                                {"listen [::]:443", ""},
                                {"ssl_certificate ", "ssl_certificate " + dir + "/server.pem;"},
                                {"ssl_certificate_key ", "ssl_certificate_key " + dir + "/server.key;"},
                                {"root ", "root " + dir + "/root;"},
                                {"access_log ", "access_log " + dir + "/access.log;"},
                            });
}

class NginxDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir + "/root/zuvstepper/songs");
        ::chmod(dir.c_str(), 0755);  // nginx's workers read the archives as an unprivileged user
        for (const auto& archive : fs::directory_iterator(std::string(ZUV_BINARY_DIR) + "/content/server"))
            fs::copy_file(archive.path(), dir + "/root/zuvstepper/songs/" + archive.path().filename().string());
    }

    void TearDown() override {
        nginx.Stop();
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

    std::string StartNginx() {
        std::string why = nginx.Start([this](int p) { return SiteConfig(dir, p); });
        port = nginx.port();
        return why;
    }

    struct Run {
        int exitCode = -1;
        std::string output;
        std::vector<nlohmann::json> downloads;
    };

    Run PlayLevel2(const std::string& extra) {
        Run run;
        std::string trace = dir + "/trace.jsonl", out = dir + "/out.txt";
        fs::remove(trace);
        std::string command = std::string(ZUV_BINARY_DIR) +
                              "/zuvstepper play-map --level 2 --autoplay --headless --content-url "
                              "https://127.0.0.1:" + std::to_string(port) + "/zuvstepper/songs/song_ --data-dir '" +
                              dir + "/data' --trace '" + trace + "' " + extra + " >'" + out + "' 2>&1";
        int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadFile(out);
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_discarded() && e["ev"] == "download") run.downloads.push_back(e);
        }
        return run;
    }

    std::string dir = (fs::temp_directory_path() / ("zuv_nginx_" + std::to_string(getpid()))).string();
    e2e::LocalNginx nginx{dir};
    int port = 0;
};

TEST_F(NginxDelivery, ThePublishedSongIsDownloadedOverVerifiedHttpsOnceThenCached) {
    ASSERT_TRUE(MakeCertificates()) << ReadFile(dir + "/openssl.log");
    if (std::string why = StartNginx(); !why.empty()) GTEST_SKIP() << why;
    const std::string archive = ReadFile(dir + "/root/zuvstepper/songs/song_2");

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
    EXPECT_EQ(ReadFile(dir + "/data/song_2"), archive);

    Run second = PlayLevel2("--content-ca '" + dir + "/ca.pem'");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    ASSERT_EQ(second.downloads.size(), 1u);
    EXPECT_EQ(second.downloads[0]["state"], "hit");

    // The server saw the one verified download (the untrusted attempt never got past the handshake).
    std::string log = ReadFile(dir + "/access.log");
    size_t requests = 0;
    for (size_t at = log.find("GET /zuvstepper/songs/song_2"); at != std::string::npos;
         at = log.find("GET /zuvstepper/songs/song_2", at + 1))
        ++requests;
    EXPECT_EQ(requests, 1u) << log;
}

}  // namespace
