// HTTP GET on a background thread, polled once per frame: how songs come from the content server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/io/Sha256.h"
#include "platform/io/Transfer.h"

namespace zuv {

class Http {
public:
    // Why the game will not fetch from url, or empty when it will: https: to any host, plain http:
    // only to this machine (127.0.0.0/8, ::1, localhost) for development.
    static std::string RefusedUrl(const std::string& url);
    static bool IsLoopbackUrl(const std::string& url);
};

struct HttpOptions {
    std::string caFile;  // a certificate authority trusted besides the system's (a private server)
    // When set, the body goes to this file as it arrives (created or emptied, flushed to disk once
    // complete) instead of into memory; a request that fails or is cancelled removes the file.
    std::string bodyFile;
    // The most the body may hold when it is known (a song's published size): a longer body is cut
    // at once, not at HttpLimits' size. 0: HttpLimits' size.
    uint64_t maxBodyBytes = 0;
};

// Set by the platform, never by game code; tests shrink them to provoke the faults quickly.
struct HttpLimits {
    long connectTimeoutMs = 15000;
    long lowSpeedBytesPerSecond = 100;  // slower than this ...
    long lowSpeedSeconds = 20;          // ... for this long ends the transfer as stalled
    // A server that drips just above the stall limit would keep a song's download alive for hours:
    // once the grace time is over, the body must have come at this average rate.
    long minAverageBytesPerSecond = 4096;
    long averageGraceSeconds = 20;
    size_t maxBodyBytes = 64u * 1024 * 1024;
    long maxRedirects = 5;
};

class HttpRequest : public Transfer {
public:
    // Starts the transfer at once; the caller polls it from the main thread.
    static std::unique_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
    static void SetLimits(HttpLimits limits);
    static HttpLimits Limits();

    // Cancels a running transfer and waits for its thread, which stops within milliseconds.
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    float Progress()
        const override;  // 0..1 of the body; 0 while its size is unknown; 1 once done without error
    bool IsDone() const override;
    bool IsFailed() const override { return IsNetworkError() || IsHttpError(); }
    bool IsNetworkError() const;  // no usable response: refused, timed out, cut off, too large, bad redirect
    bool IsHttpError() const;     // the server answered with a status of 400 or more
    long Status() const;          // the final HTTP status, 0 if none arrived
    const std::vector<uint8_t>& Body() const;  // the whole body when done without error, else empty
                                               // (always empty with HttpOptions::bodyFile)
    uint64_t BodySize() const override;        // bytes of body received, also by a failed request
    std::string BodySha256() const;            // hex digest of the body when done without error
    std::string ErrorText() const override;
    const std::string& Url() const { return url; }

private:
    HttpRequest(std::string url, HttpOptions options);
    void Run(HttpLimits limits);
    bool OpenBodyFile();
    bool FinishBodyFile(bool keep);
    bool Keep(const char* data, size_t n);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    bool RedirectAllowed(std::string_view location);
    static int OnProgress(void* self, long long total, long long now, long long, long long);

    std::string url;
    HttpOptions options;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<float> progress{0.0f};

    // Written by the worker only; read by the main thread after done is seen true.
    std::vector<uint8_t> body;
    long status = 0;
    bool networkError = false;
    bool httpError = false;
    std::string errorText;
    uint64_t received = 0;
    std::string digest;
    // Worker-only bookkeeping for the body callback.
    long long expectedBytes = -1;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    int bodyFd = -1;
    std::unique_ptr<Sha256> sha;
    bool tooSlow = false;
    bool headersEnded = false;    // the blank line after the final response's headers arrived
    bool redirecting = false;     // the response whose headers arrive is a redirect (3xx)
    std::string refusedRedirect;  // why a redirect was not followed, naming its address
    long minAverageBytesPerSecond = 0;
    long averageGraceSeconds = 0;
    std::chrono::steady_clock::time_point started;
    // curl handles, made on the worker (which loads libcurl the first time, off the game's thread)
    // and freed after it; the multi handle lets a cancel wake the worker.
    void* easy = nullptr;
    std::atomic<void*> multi{nullptr};
};

}  // namespace zuv
