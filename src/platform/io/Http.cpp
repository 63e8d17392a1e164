#include "platform/io/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/core/Log.h"

namespace zuv {
namespace {

struct SharedLimits {
    std::mutex mutex;
    HttpLimits limits;
};

SharedLimits& Shared() {
    static SharedLimits shared;
    return shared;
}

const std::vector<uint8_t>& NoBody() {
    static const std::vector<uint8_t> empty;
    return empty;
}

}  // namespace

void Http::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::Line("Http: curl_global_init failed");
    });
}

void HttpRequest::SetLimits(HttpLimits limits) {
    std::lock_guard lock(Shared().mutex);
    Shared().limits = limits;
}

HttpLimits HttpRequest::Limits() {
    std::lock_guard lock(Shared().mutex);
    return Shared().limits;
}

std::unique_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    Http::GlobalInit();
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(url)));
}

HttpRequest::HttpRequest(std::string url) : url(std::move(url)) {
    easy = curl_easy_init();
    multi = curl_multi_init();
    HttpLimits limits = Limits();
    worker = std::thread([this, limits] { Run(limits); });
}

HttpRequest::~HttpRequest() {
    cancel.store(true);
    if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
    if (worker.joinable()) worker.join();
    if (easy) curl_easy_cleanup(static_cast<CURL*>(easy));
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    if (request->cancel.load(std::memory_order_relaxed)) return 0;
    if (request->expectedBytes == -1 && request->body.empty()) {
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(request->easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        request->expectedBytes = length;
        if (length > 0 && static_cast<unsigned long long>(length) <= request->maxBodyBytes)
            request->body.reserve(static_cast<size_t>(length));
    }
    // The size limit holds whatever the server declares: a body without a length is cut off here.
    if (n > request->maxBodyBytes - request->body.size()) {
        request->tooLarge = true;
        return 0;
    }
    request->body.insert(request->body.end(), data, data + n);
    if (request->expectedBytes > 0) {
        float fraction = static_cast<float>(static_cast<double>(request->body.size()) /
                                            static_cast<double>(request->expectedBytes));
        request->progress.store(std::min(fraction, 1.0f), std::memory_order_relaxed);
    }
    return n;
}

// Each response (a redirect's too) starts with its status line; the blank line ends its headers.
size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) request->headersEnded = false;
    else if (line == "\r\n" || line == "\n") request->headersEnded = true;
    return n;
}

int HttpRequest::OnProgress(void* self, long long, long long, long long, long long) {
    auto* request = static_cast<HttpRequest*>(self);
    if (request->cancel.load(std::memory_order_relaxed)) return 1;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - request->started).count();
    if (seconds > static_cast<double>(request->averageGraceSeconds) &&
        static_cast<double>(request->body.size()) < seconds * static_cast<double>(request->minAverageBytesPerSecond)) {
        request->tooSlow = true;
        return 1;
    }
    return 0;
}

void HttpRequest::Run(HttpLimits limits) {
    CURL* handle = static_cast<CURL*>(easy);
    CURLM* pool = static_cast<CURLM*>(multi);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    maxBodyBytes = limits.maxBodyBytes;
    minAverageBytesPerSecond = limits.minAverageBytesPerSecond;
    averageGraceSeconds = limits.averageGraceSeconds;
    started = std::chrono::steady_clock::now();
    CURLcode result = CURLE_FAILED_INIT;
    curl_off_t declaredLength = -1;
    bool started = handle && pool;
    if (started) {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // never raise SIGALRM or SIGPIPE in the game
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(handle, CURLOPT_USERAGENT, "zuvstepper/1.0");
        // Only the web, also after redirects: a redirect to file:, ftp: and the like fails.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.maxRedirects);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
        curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);  // a status of 400 or more ends the transfer
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &HttpRequest::OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        started = curl_multi_add_handle(pool, handle) == CURLM_OK;
    }
    int running = started ? 1 : 0;
    while (running && !cancel.load()) {
        if (curl_multi_perform(pool, &running) != CURLM_OK) break;
        if (running) curl_multi_poll(pool, nullptr, 0, 1000, nullptr);
    }
    if (started) {
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(pool, &queued)) {
            if (message->msg == CURLMSG_DONE) result = message->data.result;
        }
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declaredLength);
        curl_multi_remove_handle(pool, handle);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);  // the buffer lives on this stack
    }

    if (cancel.load()) {
        networkError = true;
        errorText = "cancelled";
    } else if (result == CURLE_OK && status < 400 && !headersEnded) {
        // A connection closed after the status line or inside the headers is no reply at all.
        networkError = true;
        errorText = "the server closed the connection before the end of its headers";
    } else if (result == CURLE_OK && status < 400 && declaredLength >= 0 &&
               static_cast<curl_off_t>(body.size()) != declaredLength) {
        networkError = true;
        errorText = "body of " + std::to_string(body.size()) + " bytes where " + std::to_string(declaredLength) +
                    " were declared";
    } else if (result == CURLE_OK && status >= 100 && status < 400) {
        progress.store(1.0f);
    } else if (result == CURLE_OK || result == CURLE_HTTP_RETURNED_ERROR) {
        httpError = true;
        errorText = "HTTP status " + std::to_string(status);
    } else {
        networkError = true;
        if (tooSlow)
            errorText = "download slower than " + std::to_string(limits.minAverageBytesPerSecond) +
                        " bytes per second on average";
        else if (tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            errorText = "response larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        else
            errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    }
    if (networkError || httpError) {
        body.clear();
        body.shrink_to_fit();
        Log::Line("Http: GET " + url + " failed: " + errorText);
    }
    done.store(true, std::memory_order_release);
}

float HttpRequest::Progress() const { return progress.load(std::memory_order_relaxed); }
bool HttpRequest::IsDone() const { return done.load(std::memory_order_acquire); }
bool HttpRequest::IsNetworkError() const { return IsDone() && networkError; }
bool HttpRequest::IsHttpError() const { return IsDone() && httpError; }
long HttpRequest::Status() const { return IsDone() ? status : 0; }
const std::vector<uint8_t>& HttpRequest::Body() const { return IsDone() ? body : NoBody(); }
std::string HttpRequest::ErrorText() const { return IsDone() ? errorText : std::string(); }

}  // namespace zuv
