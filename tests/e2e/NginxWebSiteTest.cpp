// The browser build as a phone meets it: nginx on 127.0.0.1 runs the shipped page site over a small
// build folder (plain HTTP here: the certificate lines are dropped) and the shipped song site, and
// their answers carry what the page needs: the wasm type, gzip, the caching rules and, on the songs,
// CORS for the page's own origin.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/LocalNginx.h"

namespace fs = std::filesystem;

namespace {

const char* const kYear = "public, max-age=31536000, immutable";

// Text that gzip shrinks, of about `size` bytes, behind `head`.
std::string Compressible(const std::string& head, size_t size) {
    std::string text = head;
    for (int i = 0; text.size() < size; ++i) text += "tile " + std::to_string(i % 97) + " lands on the beat; ";
    return text;
}

// The server block pointed at this test's port and folder, without TLS.
std::string PlainSite(const std::string& name, const std::string& dir, int port) {
    return e2e::ShippedSite(name, {
                                      {"listen 443 ", "listen 127.0.0.1:" + std::to_string(port) + ";"},
                                      {"listen [::]:443", ""},
                                      {"ssl_", ""},
                                      {"root ", "root " + dir + "/root;"},
                                      {"access_log ", "access_log " + dir + "/access.log;"},
                                  });
}

class NginxWebSite : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir + "/root");
        ::chmod(dir.c_str(), 0755);  // nginx's workers read the files as an unprivileged user
    }
    void TearDown() override {
        nginx.Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/root/" + name, std::ios::binary) << bytes;
    }

    std::string dir = (fs::temp_directory_path() / ("zuv_nginx_web_" + std::to_string(getpid()))).string();
    e2e::LocalNginx nginx{dir};
};

TEST_F(NginxWebSite, ThePageIsServedWithTheWasmTypeGzipAndItsCachingRules) {
    const std::string wasm = Compressible(std::string("\0asm\1\0\0\0", 8), 8000);
    Put("index.html", Compressible("<!doctype html><title>ZUV Stepper</title>", 3000));
    Put("zuvstepper.js", Compressible("var Module = {};", 5000));
    Put("zuvstepper.wasm", wasm);
    Put("zuvstepper.data", Compressible("{\"ListNote\":[]}", 5000));
    Put("zuvstepper.3f2a9c1e.wasm", wasm);
    Put("sw.js", Compressible("self.addEventListener('fetch', () => {});", 2000));
    if (std::string why = nginx.Start([this](int p) { return PlainSite("zuvstepper-web.conf", dir, p); });
        !why.empty())
        GTEST_SKIP() << why;

    httplib::Client client("127.0.0.1", nginx.port());
    struct Case {
        std::string path, file, type, cacheControl;
    } cases[] = {
        {"/", "index.html", "text/html", "no-cache"},
        {"/index.html", "index.html", "text/html", "no-cache"},
        {"/sw.js", "sw.js", "text/javascript", "no-cache"},
        {"/zuvstepper.js", "zuvstepper.js", "text/javascript", "no-cache"},
        {"/zuvstepper.wasm", "zuvstepper.wasm", "application/wasm", "no-cache"},
        {"/zuvstepper.data", "zuvstepper.data", "application/octet-stream", "no-cache"},
        {"/zuvstepper.3f2a9c1e.wasm", "zuvstepper.3f2a9c1e.wasm", "application/wasm", kYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client.Get(c.path, {{"Accept-Encoding", "gzip"}});
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u) << res->get_header_value("Content-Type");
        EXPECT_EQ(res->get_header_value("Cache-Control"), c.cacheControl);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), "gzip");
        EXPECT_EQ(res->body, e2e::ReadFile(dir + "/root/" + c.file));  // the client unpacked it
        EXPECT_FALSE(res->has_header("Cross-Origin-Embedder-Policy"));
    }

    // An unchanged file costs a phone no download on its next visit.
    auto first = client.Get("/zuvstepper.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(first);
    const std::string etag = first->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    auto again = client.Get("/zuvstepper.wasm", {{"Accept-Encoding", "gzip"}, {"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);

    auto missing = client.Get("/zuvstepper.worker.js");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// The page fetches the songs from the content host, another origin: the archives answer with CORS
// headers, and a preflight is answered without a body.
TEST_F(NginxWebSite, TheSongHostAnswersThePagesOriginWithCors) {
    fs::create_directories(dir + "/root/zuvstepper/songs");
    const std::string archive = e2e::ReadFile(std::string(ZUV_BINARY_DIR) + "/content/server/song_2");
    ASSERT_FALSE(archive.empty());
    Put("zuvstepper/songs/song_2", archive);
    if (std::string why = nginx.Start([this](int p) { return PlainSite("zuvstepper-content.conf", dir, p); });
        !why.empty())
        GTEST_SKIP() << why;

    httplib::Client client("127.0.0.1", nginx.port());
    const httplib::Headers page = {{"Origin", "https://play.tarven.games"}};
    auto song = client.Get("/zuvstepper/songs/song_2", page);
    ASSERT_TRUE(song) << httplib::to_string(song.error());
    EXPECT_EQ(song->status, 200);
    EXPECT_EQ(song->body, archive);
    EXPECT_EQ(song->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(song->get_header_value("Access-Control-Expose-Headers").find("Content-Length"), std::string::npos);
    EXPECT_EQ(song->get_header_value("Cache-Control"), kYear);

    httplib::Headers preflight = page;
    preflight.emplace("Access-Control-Request-Method", "GET");
    preflight.emplace("Access-Control-Request-Headers", "range");
    auto options = client.Options("/zuvstepper/songs/song_2", preflight);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 204);
    EXPECT_EQ(options->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(options->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
    EXPECT_NE(options->get_header_value("Access-Control-Allow-Headers").find("Range"), std::string::npos);

    // A name that is no archive is still refused, CORS or not.
    auto other = client.Get("/zuvstepper/songs/index.html", page);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

}  // namespace
