// Downloads from a loopback content server that shows the faults real content servers show.
#include "platform/io/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using zuv::HttpLimits;
using zuv::HttpRequest;

// Largest body the fixture lets through, 262144 bytes. The song of 204800 bytes fits under it,
// while /big goes over by one byte.
constexpr size_t kLimit = 256 * 1024;

// The fixed seed gives the same bytes in every run, and varied content shows up pieces that arrive
// swapped or repeated, which a body of one letter would hide.
std::string RandomBody(size_t size) {
    std::string body(size, '\0');
    std::mt19937 random(3);
    for (auto& c : body) c = static_cast<char>(random());
    return body;
}

// Polls like the game does, once per "frame", and keeps every progress value it saw.
struct Poll {
    std::vector<float> progress;
    bool finished = false;
};

// Samples Progress about once a millisecond until IsDone or until 30 seconds have passed.
// onProgress runs on the calling thread after each sample in the loop, so a test can react to a
// value, as the one for /paced does to let the server go on.
Poll WaitForDone(HttpRequest& request, const std::function<void(float)>& onProgress = {}) {
    Poll poll;
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        float p = request.Progress();
        poll.progress.push_back(p);
        if (onProgress) onProgress(p);
        if (request.IsDone()) {
            // The request may finish between the sample above and IsDone, so progress is read once
            // more. Callers rely on the last entry being the final value.
            poll.progress.push_back(request.Progress());
            poll.finished = true;
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    return poll;
}

// Accepts equal neighbours and also demands the range 0 to 1: {0, 0.5, 0.5, 1} passes, {0.5, 0.4}
// and {0, 1.1} fail. An empty list passes.
bool NeverShrinks(const std::vector<float>& values) {
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1]) return false;
    for (float v : values)
        if (v < 0.0f || v > 1.0f) return false;
    return true;
}

// Runs a fresh local server for each test, on a port the system picks. The HttpRequest limits are
// set through a static call and outlast a single request, so SetUp tightens them and TearDown puts
// the defaults back.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpLimits limits;
        limits.connectTimeoutMs = 5000;
        // Together these end a transfer that stays under 1000 bytes per second for a second, so
        // /stall fails soon instead of using up the 30 seconds of WaitForDone.
        limits.lowSpeedBytesPerSecond = 1000;
        limits.lowSpeedSeconds = 1;
        limits.maxBodyBytes = kLimit;
        HttpRequest::SetLimits(limits);
        Routes();
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        zuv::test::AwaitListening(server);
    }

    void TearDown() override {
        // Set first, because a handler may still be waiting in Hold and the server thread can't
        // finish while one is. Without the flag the join could last until Hold's own 20 seconds
        // are up.
        stopping = true;
        server.stop();
        serverThread.join();
        HttpRequest::SetLimits(HttpLimits{});
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Waits in a server thread until the test lets it go on or shuts down.
    void Hold(const std::atomic<bool>& release) const {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!release && !stopping && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    }

    void Routes() {
        server.Get("/song_3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(song, "application/zip");
        });
        // Half the body, then a pause until the test has seen the progress in between.
        server.Get("/paced", [this](const httplib::Request&, httplib::Response& res) {
            // With a song of 204800 bytes, the first call has offset 0 and sends 102400; the next
            // has offset 102400, waits in Hold and sends the other 102400. The declared length is
            // what lets the client work out a fraction.
            res.set_content_provider(song.size(), "application/zip",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         size_t half = song.size() / 2;
                                         if (offset >= half) Hold(releasePaced);
                                         size_t end = offset < half ? half : song.size();
                                         sink.write(song.data() + offset, end - offset);
                                         return true;
                                     });
        });
        server.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip", [this](size_t offset, httplib::DataSink& sink) {
                // The last piece is cut to what is left: 204800 bytes make twelve pieces of 16384
                // and one of 8192. The closing chunk that marks the body as complete is written by
                // sink.done.
                size_t n = std::min<size_t>(16 * 1024, song.size() - offset);
                sink.write(song.data() + offset, n);
                if (offset + n == song.size()) sink.done();
                return true;
            });
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/song_3"); });
        server.Get("/404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        server.Get("/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        // The connection drops after a tenth of the declared body.
        server.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(song.size(), "application/zip",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The second call comes with offset 20480, and returning
                                         // false makes the library close the connection with the
                                         // rest still owed.
                                         if (offset > 0) return false;
                                         sink.write(song.data(), song.size() / 10);
                                         return true;
                                     });
        });
        server.Get("/cut-chunked", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip", [this](size_t offset, httplib::DataSink& sink) {
                // Leaves without calling sink.done, so the closing chunk is missing. With no
                // declared length, that is how the client can tell that the body was cut.
                if (offset > 0) return false;
                sink.write(song.data(), song.size() / 10);
                return true;
            });
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kLimit + 1, 'x'), "application/zip");
        });
        // No length to check up front: the limit must hold while the body arrives.
        server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip", [](size_t offset, httplib::DataSink& sink) {
                std::string chunk(32 * 1024, 'x');
                sink.write(chunk.data(), chunk.size());
                // The body does end, so the route can't run forever if the client misses its
                // limit. Offset 1081344 is the first multiple of 32768 above 1048576, and that
                // call sends the last piece, 1114112 bytes in all.
                if (offset > 4 * kLimit) sink.done();
                return true;
            });
        });
        // A little of the body, then silence with the connection open.
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(song.size(), "application/zip",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) {
                                             Hold(stopping);
                                             return false;
                                         }
                                         // These 1000 bytes lift progress just above zero (1000 /
                                         // 204800), which the release test waits for.
                                         sink.write(song.data(), 1000);
                                         return true;
                                     });
        });
        // A chain of n redirects before the song.
        server.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            // /hop/n takes n + 1 redirects to reach the song: /hop/4 goes through 3, 2, 1 and 0
            // and arrives on the fifth, while /hop/5 needs six.
            res.set_redirect(n > 0 ? "/hop/" + std::to_string(n - 1) : "/song_3");
        });
        server.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Plain http: to another machine, by a name that never resolves (".invalid" is reserved).
        server.Get("/to-elsewhere", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://unresolvable.invalid/song_3");
        });
        server.Get("/hop-to-elsewhere", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/to-elsewhere");
        });
        // The port is read when a request comes in, since it is still 0 while Routes runs. The
        // host name differs from that of the first address but still means this machine.
        server.Get("/to-loopback", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(port) + "/song_3");
        });
    }

    // Filled before the server thread starts and only read after that, so handlers and test share
    // it without a lock.
    std::string song = RandomBody(200 * 1024);
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> releasePaced{false};
};

TEST_F(HttpTest, BodiesWithAndWithoutALengthArriveWhole) {
    for (const char* path : {"/song_3", "/chunked", "/redirect", "/hop/4"}) {
        SCOPED_TRACE(path);
        auto request = HttpRequest::Get(Url(path));
        Poll poll = WaitForDone(*request);
        ASSERT_TRUE(poll.finished);
        EXPECT_FALSE(request->IsNetworkError()) << request->ErrorText();
        EXPECT_FALSE(request->IsHttpError());
        EXPECT_EQ(request->Status(), 200);
        EXPECT_EQ(std::string(request->Body().begin(), request->Body().end()), song);
        EXPECT_TRUE(NeverShrinks(poll.progress));
        EXPECT_EQ(poll.progress.back(), 1.0f);
    }
}

TEST_F(HttpTest, ProgressGrowsWithTheBodyAndReadsZeroWhileTheSizeIsUnknown) {
    auto paced = HttpRequest::Get(Url("/paced"));
    bool sawMiddle = false;
    // The second half is held back until a value strictly between 0 and 1 has been seen, so a fast
    // transfer can't skip past the middle.
    Poll poll = WaitForDone(*paced, [&](float p) {
        if (p > 0.0f && p < 1.0f) {
            sawMiddle = true;
            releasePaced = true;
        }
    });
    ASSERT_TRUE(poll.finished);
    EXPECT_TRUE(sawMiddle);
    EXPECT_TRUE(NeverShrinks(poll.progress));
    EXPECT_EQ(poll.progress.back(), 1.0f);
    EXPECT_EQ(paced->Body().size(), song.size());

    auto chunked = HttpRequest::Get(Url("/chunked"));
    poll = WaitForDone(*chunked);
    ASSERT_TRUE(poll.finished);
    // Without a declared size no fraction can be worked out, so progress stays at 0 and jumps to 1
    // at the end.
    for (float p : poll.progress) EXPECT_TRUE(p == 0.0f || p == 1.0f) << p;
    EXPECT_EQ(poll.progress.back(), 1.0f);
}

TEST_F(HttpTest, EveryServerFaultEndsInItsErrorFlagAndNeverInSuccess) {
    const struct {
        std::string path;
        bool httpError;
        // Status of the last answer received. A body that breaks off or grows too big still began
        // with 200, and a redirect that isn't followed leaves its own 302.
        long status;
    } cases[] = {
        {"/404", true, 404},          {"/500", true, 500},        {"/cut", false, 200},
        {"/cut-chunked", false, 200}, {"/big", false, 200},       {"/big-chunked", false, 200},
        {"/stall", false, 200},       {"/loop", false, 302},      {"/to-file", false, 302},
        {"/hop/5", false, 302},  // the sixth redirect is one too many
    };
    zuv::test::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = HttpRequest::Get(Url(c.path));
        Poll poll = WaitForDone(*request);
        ASSERT_TRUE(poll.finished);
        EXPECT_EQ(request->IsHttpError(), c.httpError) << request->ErrorText();
        // The two flags exclude each other: a complete answer with an error status counts as an
        // HTTP error, the other failures here as network errors.
        EXPECT_EQ(request->IsNetworkError(), !c.httpError) << request->ErrorText();
        EXPECT_EQ(request->Status(), c.status);
        // Bytes that did arrive, such as the 20480 of /cut or the page sent with the 404, are not
        // handed out.
        EXPECT_TRUE(request->Body().empty());
        EXPECT_FALSE(request->ErrorText().empty());
        EXPECT_TRUE(NeverShrinks(poll.progress));
        EXPECT_LT(poll.progress.back(), 1.0f);
        // The message gives the address first asked for, even after redirects. The word after the
        // path matters too: the text for /cut can't match a line about /cut-chunked.
        EXPECT_TRUE(log.Heard("Http: GET " + Url(c.path) + " failed"));
    }
}

// A redirect is held to the rule of the first address: from a loopback start the game may go on
// to loopback addresses (or https:), never to plain http: on another host. The refused address is
// named, and no name of it is ever looked up.
TEST_F(HttpTest, RedirectsFollowTheRuleOfTheContentAddress) {
    const struct {
        const char* path;
        const char* refused;  // the address named in the error, or nullptr when the song arrives
    } cases[] = {
        {"/to-elsewhere", "http://unresolvable.invalid/song_3"},
        {"/hop-to-elsewhere", "http://unresolvable.invalid/song_3"},
        {"/to-loopback", nullptr},
        {"/hop/2", nullptr},
    };
    zuv::test::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = HttpRequest::Get(Url(c.path));
        ASSERT_TRUE(WaitForDone(*request).finished);
        if (!c.refused) {
            EXPECT_FALSE(request->IsFailed()) << request->ErrorText();
            EXPECT_EQ(request->Body().size(), song.size());
            continue;
        }
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_EQ(request->Status(), 302);
        EXPECT_TRUE(request->Body().empty());
        const std::string why = request->ErrorText();
        EXPECT_NE(why.find("refused the redirect to " + std::string(c.refused)), std::string::npos) << why;
        EXPECT_NE(why.find("plain http"), std::string::npos) << why;
        // The host name itself can't trip this search: "unresolvable" contains "resolva", not
        // "resolve".
        EXPECT_EQ(why.find("resolve"), std::string::npos) << "the other host was looked up: " << why;
    }
}

// A body known to be smaller than the platform's limit (a song of published size) is cut at its
// own size: at once when the server declares more, after no more than that when it does not.
TEST_F(HttpTest, ABodyLongerThanItsKnownSizeIsCutAtThatSize) {
    zuv::test::LogCapture log;
    for (const char* path : {"/song_3", "/chunked"}) {
        SCOPED_TRACE(path);
        zuv::HttpOptions options;
        // One byte under the song's 204800, the smallest overrun there is. The exact size is tried
        // next and must pass, so the limit is inclusive.
        options.maxBodyBytes = song.size() - 1;
        auto request = HttpRequest::Get(Url(path), options);
        ASSERT_TRUE(WaitForDone(*request).finished);
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_LT(request->BodySize(), song.size());
        EXPECT_NE(request->ErrorText().find("larger than " + std::to_string(song.size() - 1) + " bytes"),
                  std::string::npos)
            << request->ErrorText();
        options.maxBodyBytes = song.size();
        auto exact = HttpRequest::Get(Url(path), options);
        ASSERT_TRUE(WaitForDone(*exact).finished);
        EXPECT_FALSE(exact->IsFailed()) << exact->ErrorText();
        EXPECT_EQ(exact->Body().size(), song.size());
    }
    zuv::HttpOptions declared;
    declared.maxBodyBytes = 1000;
    auto request = HttpRequest::Get(Url("/song_3"), declared);  // its length is declared: nothing is taken
    ASSERT_TRUE(WaitForDone(*request).finished);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->BodySize(), 0u);
}

TEST_F(HttpTest, OnlyWebAddressesAreFetched) {
    // A port held by a socket that never listens: connections to it are refused, and no other test
    // running meanwhile can take it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system for any free one; getsockname then reads back which it was,
    // in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/song_2";

    zuv::test::LogCapture log;
    // The first address is well formed and fails at the connection. The ftp one names the port
    // where the test server does listen, so a missing listener can't be the reason it fails.
    for (const std::string& url : {refused, std::string("file:///etc/hostname"),
                                   "ftp://127.0.0.1:" + std::to_string(port) + "/song_3", std::string("not a url")}) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::Get(url);
        ASSERT_TRUE(WaitForDone(*request).finished);
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_FALSE(request->IsHttpError());
        EXPECT_TRUE(request->Body().empty());
    }
    ::close(probe);
}

// Releasing a request in the middle of a transfer that would otherwise hang for ten minutes.
TEST_F(HttpTest, ReleaseCancelsARunningTransfer) {
    // Starts from the fixture's limits and relaxes only the stall time, so the one-second rule
    // can't end the request before the test releases it.
    HttpLimits patient = HttpRequest::Limits();
    patient.lowSpeedSeconds = 600;
    HttpRequest::SetLimits(patient);
    zuv::test::LogCapture log;
    auto request = HttpRequest::Get(Url("/stall"));
    while (request->Progress() == 0.0f && !request->IsDone()) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(request->IsDone());
    EXPECT_TRUE(request->Body().empty());  // nothing to read before the end
    request.reset();
}

// A self-signed certificate for 127.0.0.1, made in memory: no system trusts it.
struct SelfSigned {
    SelfSigned() {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The stored version counts from zero, so 2 means X.509 version 3, the one that allows
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago to an hour ahead, so the refusal can't come from the dates.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Clients match an IP address against this extension. With it in place the address fits
        // the certificate, which leaves the unknown signer as the cause of the refusal.
        // X509_add_ext stores a copy, so the extension is freed here.
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // The signature covers the fields set above, so it has to come last.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

TEST(Https, AServerWithAnUntrustedCertificateIsRefused) {
    SelfSigned identity;
    ASSERT_TRUE(identity.key && identity.cert);
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/song_3", [](const httplib::Request&, httplib::Response& res) { res.set_content("PK", "application/zip"); });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    zuv::test::AwaitListening(server);

    zuv::test::LogCapture log;
    auto request = HttpRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/song_3");
    bool finished = WaitForDone(*request).finished;
    // The server is stopped and its thread joined before any further assertion: a fatal one
    // returns from the test, and destroying a joinable std::thread ends the program.
    server.stop();
    thread.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_TRUE(request->Body().empty());
    EXPECT_NE(request->ErrorText().find("certificate"), std::string::npos) << request->ErrorText();
}

}  // namespace

namespace {

// A server that answers every connection with the same raw bytes and hangs up: replies cut
// where no well-behaved server library would cut them.
class RawServer {
public:
    // Listening starts before the worker does, so a client can connect as soon as the constructor
    // returns and waits in the queue until accept. The worker comes last because it uses listener
    // and reply.
    explicit RawServer(std::string reply) : reply(std::move(reply)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this] { Serve(); });
    }
    // On Linux, shutdown wakes an accept that is blocked in the worker; it fails, Serve returns
    // and the join can finish.
    ~RawServer() {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        worker.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/song_3"; }

private:
    void Serve() {
        for (int served = 0; served < 8; ++served) {  // bounded: a test makes one or two requests
            int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // Reads up to the blank line that ends the request headers. Searching all the text so
            // far finds it even when it is split over two recv calls. Closing with unread input
            // could reset the connection and lose the reply.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                // Leaves just the inner loop: the reply is still tried, and MSG_NOSIGNAL turns a
                // peer that has gone into an error instead of a SIGPIPE.
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            (void)!::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string reply;
    int listener = -1;
    int port = 0;
    std::thread worker;
};

TEST(HttpReplies, OnlyACompleteReplyIsSuccess) {
    const struct {
        const char* what;
        std::string reply;
        // A reply counts as complete when the declared length arrived in full or, with no length
        // given, when the server closed the connection after the headers.
        bool ok;
    } cases[] = {
        {"whole", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true},
        {"status line only", "HTTP/1.1 200 OK\r\n", false},
        {"cut inside the headers", "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Le", false},
        {"body shorter than declared", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhello", false},
        {"no length, body to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello", true},
    };
    zuv::test::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawServer server(c.reply);
        auto request = HttpRequest::Get(server.Url());
        Poll poll = WaitForDone(*request);
        ASSERT_TRUE(poll.finished);
        EXPECT_EQ(request->IsNetworkError(), !c.ok) << request->ErrorText();
        EXPECT_EQ(request->Progress() == 1.0f, c.ok);
        EXPECT_EQ(request->Body().empty(), !c.ok);
    }
}

// 300 bytes a second passes the stall check but would take hours for a song: the average rate ends it.
TEST(HttpReplies, ADripFeedingServerIsCutOffByTheAverageRate) {
    HttpLimits limits;
    // The server below sends 30 bytes per 100 ms, about 300 a second, against a required average
    // of 2000. At that pace 204800 bytes take some 680 seconds, far beyond the 30 of WaitForDone,
    // so the request must be cut off to finish in time.
    limits.minAverageBytesPerSecond = 2000;
    limits.averageGraceSeconds = 1;
    HttpRequest::SetLimits(limits);
    std::atomic<bool> stopping{false};
    httplib::Server server;
    server.Get("/song_3", [&stopping](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(200 * 1024, "application/zip", [&stopping](size_t, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(100ms);
            sink.write(std::string(30, 'x').data(), 30);
            return !stopping.load();
        });
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&server] { server.listen_after_bind(); });
    zuv::test::AwaitListening(server);
    zuv::test::LogCapture log;
    auto request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/song_3");
    Poll poll = WaitForDone(*request);
    // The flag makes the provider return false, so the handler can end before the server is
    // joined. The assertion waits until the thread is joined and the shared limits are back, since
    // a failure leaves the test at once.
    stopping = true;
    request.reset();
    server.stop();
    serverThread.join();
    HttpRequest::SetLimits(HttpLimits{});
    ASSERT_TRUE(poll.finished) << "still downloading after 30 s";
}

}  // namespace
