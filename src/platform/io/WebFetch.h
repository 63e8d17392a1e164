// A song archive fetched by the browser (the page has no libcurl and no threads): asynchronous on
// the page's one thread, polled once per frame like HttpRequest, under the same deadlines
// (HttpLimits): the connection, a stall, a slow average and the size, checked on a timer. The
// browser follows redirects and checks certificates itself; the server must allow the page's
// origin (CORS). The body lands in memory and goes to bodyFile once complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/io/Http.h"
#include "platform/io/Transfer.h"

struct emscripten_fetch_t;

namespace zuv {

class WebFetch : public Transfer {
public:
    // Why the page will not fetch from url, or empty when it will: https: to any host, plain http:
    // only to this machine, as the desktop game.
    static std::string RefusedUrl(const std::string& url);
    static std::unique_ptr<WebFetch> Start(std::string url, std::string bodyFile);
    static HttpLimits Limits() { return {}; }

    // Cancels a running fetch.
    ~WebFetch() override;
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    float Progress() const override;
    bool IsDone() const override { return done; }
    bool IsFailed() const override { return failed; }
    uint64_t BodySize() const override { return received; }
    std::string ErrorText() const override { return errorText; }

private:
    WebFetch(std::string url, std::string bodyFile);
    void Begin();
    void Fail(std::string why);  // ends the fetch; bodyFile goes
    void Succeed(const char* data, uint64_t size);
    void CheckDeadlines();
    void Stop();
    static void OnSuccess(emscripten_fetch_t* fetch);
    static void OnError(emscripten_fetch_t* fetch);
    static void OnProgress(emscripten_fetch_t* fetch);
    static void OnState(emscripten_fetch_t* fetch);
    static void OnTimer(void* self);

    std::string url;
    std::string bodyFile;
    HttpLimits limits;
    emscripten_fetch_t* fetch = nullptr;  // while it runs
    long timer = 0;                       // the deadline check, while the fetch runs
    bool done = false;
    bool failed = false;
    bool answered = false;     // the response's headers came
    uint64_t received = 0;     // bytes of body so far
    uint64_t total = 0;        // as the server announced; 0 while unknown
    double startedMs = 0;      // the browser's clock
    double windowMs = 0;       // the stall check's window began
    uint64_t windowBytes = 0;  // received when it began
    std::string errorText;
};

}  // namespace zuv
