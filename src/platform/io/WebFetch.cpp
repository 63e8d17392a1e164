#include "platform/io/WebFetch.h"

#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "platform/io/Files.h"
#include "platform/io/WebAddress.h"

namespace zuv {
namespace {

constexpr double kCheckMs = 250;  // how often the deadlines are looked at

double Seconds(double ms) {
    return ms / 1000.0;
}

}  // namespace

std::string WebFetch::RefusedUrl(const std::string& url) {
    if (url.empty()) return "the address is empty";
    std::optional<WebAddress> address = WebAddress::Parse(url);
    if (!address) return "\"" + url + "\" is not a web address";
    if (address->scheme == "https") return {};
    if (address->scheme == "http") {
        if (address->IsLoopback()) return {};
        return "\"" + url +
               "\" is plain http: to another machine; only https: is verified (http: is for 127.0.0.1 only)";
    }
    return "\"" + url + "\" is neither https: nor http:";
}

std::unique_ptr<WebFetch> WebFetch::Start(std::string url, std::string bodyFile) {
    std::unique_ptr<WebFetch> made(new WebFetch(std::move(url), std::move(bodyFile)));
    made->Begin();
    return made;
}

WebFetch::WebFetch(std::string url, std::string bodyFile)
    : url(std::move(url)), bodyFile(std::move(bodyFile)), limits(Limits()) {}

WebFetch::~WebFetch() {
    if (!done) Fail("cancelled");
}

void WebFetch::Begin() {
    if (std::string why = RefusedUrl(url); !why.empty()) {
        Fail("refused: " + why);
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.userData = this;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.onprogress = OnProgress;
    attr.onreadystatechange = OnState;
    startedMs = windowMs = emscripten_get_now();
    timer = emscripten_set_interval(OnTimer, kCheckMs, this);
    fetch = emscripten_fetch(&attr, url.c_str());
}

float WebFetch::Progress() const {
    if (done) return failed ? 0.0f : 1.0f;
    if (total == 0) return 0.0f;
    // The browser counts a compressed body's bytes as they came over the wire.
    return static_cast<float>(std::min(1.0, static_cast<double>(received) / static_cast<double>(total)));
}

// The fetch closed (which aborts it in the browser), the timer gone: nothing calls back any more.
void WebFetch::Stop() {
    if (timer) emscripten_clear_interval(timer);
    timer = 0;
    if (fetch) {
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
    }
    fetch = nullptr;
}

void WebFetch::Fail(std::string why) {
    Stop();
    done = true;
    failed = true;
    errorText = std::move(why);
    if (!bodyFile.empty()) Files::Remove(bodyFile);
}

void WebFetch::Succeed(const char* data, uint64_t size) {
    received = size;
    if (size > limits.maxBodyBytes) {
        Fail("response larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
        return;
    }
    if (!bodyFile.empty()) {
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size));
        if (Status written = Files::WriteBytes(bodyFile, bytes); !written) {
            Fail(written.error().message);
            return;
        }
    }
    Stop();
    done = true;
}

// The same deadlines as a download on the desktop: no answer within the connect time, a stall,
// an average too slow once the grace time is over, a body larger than the cap.
void WebFetch::CheckDeadlines() {
    const double now = emscripten_get_now();
    if (!answered) {
        if (now - startedMs > limits.connectTimeoutMs)
            Fail("no answer from the server within " + std::to_string(limits.connectTimeoutMs / 1000) + " s");
        return;
    }
    if (total > limits.maxBodyBytes || received > limits.maxBodyBytes) {
        Fail("response larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
        return;
    }
    if (Seconds(now - windowMs) >= static_cast<double>(limits.lowSpeedSeconds)) {
        const double rate = static_cast<double>(received - windowBytes) / Seconds(now - windowMs);
        if (rate < static_cast<double>(limits.lowSpeedBytesPerSecond)) {
            Fail("download stalled: less than " + std::to_string(limits.lowSpeedBytesPerSecond) +
                 " bytes/s for " + std::to_string(limits.lowSpeedSeconds) + " s");
            return;
        }
        windowMs = now;
        windowBytes = received;
    }
    const double elapsed = Seconds(now - startedMs);
    if (elapsed > static_cast<double>(limits.averageGraceSeconds) &&
        static_cast<double>(received) / elapsed < static_cast<double>(limits.minAverageBytesPerSecond))
        Fail("download slower than " + std::to_string(limits.minAverageBytesPerSecond) +
             " bytes/s on average");
}

// [SECTION] The browser's callbacks (on the page's thread, between frames)

void WebFetch::OnSuccess(emscripten_fetch_t* fetch) {
    auto* self = static_cast<WebFetch*>(fetch->userData);
    if (!self) return;
    if (fetch->status >= 400) {
        self->Fail("HTTP status " + std::to_string(fetch->status));
        return;
    }
    self->Succeed(fetch->data, fetch->numBytes);
}

void WebFetch::OnError(emscripten_fetch_t* fetch) {
    auto* self = static_cast<WebFetch*>(fetch->userData);
    if (!self) return;
    self->received = fetch->numBytes;
    if (fetch->status >= 400) {
        self->Fail("HTTP status " + std::to_string(fetch->status));
        return;
    }
    // The browser tells a page no more than this: a refused connection, a failed certificate, a
    // server that does not allow this page's origin and a cut connection look the same.
    self->Fail("the server could not be reached (offline, refused, or not open to this page)");
}

void WebFetch::OnProgress(emscripten_fetch_t* fetch) {
    auto* self = static_cast<WebFetch*>(fetch->userData);
    if (!self) return;
    self->answered = true;
    self->received = fetch->dataOffset + fetch->numBytes;
    self->total = fetch->totalBytes;
}

void WebFetch::OnState(emscripten_fetch_t* fetch) {
    auto* self = static_cast<WebFetch*>(fetch->userData);
    if (self && fetch->readyState >= 2) self->answered = true;  // the headers came
}

void WebFetch::OnTimer(void* self) {
    static_cast<WebFetch*>(self)->CheckDeadlines();
}

}  // namespace zuv
