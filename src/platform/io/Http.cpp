#include "platform/io/Http.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/io/CurlLibrary.h"
#include "platform/io/WebAddress.h"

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

void HttpRequest::SetLimits(HttpLimits limits) {
    std::lock_guard lock(Shared().mutex);
    Shared().limits = limits;
}

HttpLimits HttpRequest::Limits() {
    std::lock_guard lock(Shared().mutex);
    return Shared().limits;
}

namespace {

struct UrlParts {
    std::string scheme;
    std::string host;
};

bool ParseUrl(const std::string& url, UrlParts& parts) {
    const CurlLibrary* curl = CurlLibrary::Get();
    CURLU* handle = curl ? curl->url() : nullptr;
    if (!handle) return false;
    bool ok = curl->url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    ok = ok && curl->url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl->url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        parts.scheme = scheme;
        parts.host = host;
    }
    curl->free(scheme);
    curl->free(host);
    curl->url_cleanup(handle);
    return ok;
}

// "https://" and a host name of letters, digits, dots and dashes, then a port, a path or the end:
// https: whatever the parser would make of the rest, and every https: address is taken. The
// request parses it again with libcurl's parser.
bool IsPlainlyHttps(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return false;
    size_t i = kScheme.size();
    size_t hostStart = i;
    while (i < url.size() &&
           (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '.' || url[i] == '-'))
        ++i;
    if (i == hostStart) return false;
    return i == url.size() || url[i] == '/' || url[i] == ':';
}

}  // namespace

bool Http::IsLoopbackUrl(const std::string& url) {
    UrlParts parts;
    return ParseUrl(url, parts) && WebAddress::IsLoopbackHost(parts.host);
}

std::string Http::RefusedUrl(const std::string& url) {
    UrlParts parts;
    if (url.empty()) return "the address is empty";
    // Asked on the game's thread, as it starts (before its window opens) and before each download:
    // loading libcurl there would hold it up. The request loads it on its worker.
    if (IsPlainlyHttps(url)) return {};
    if (!CurlLibrary::Get())
        return "no address can be checked on this system (" + CurlLibrary::loadError() + ")";
    if (!ParseUrl(url, parts)) return "\"" + url + "\" is not a web address";
    if (parts.scheme == "https") return {};
    if (parts.scheme == "http") {
        if (WebAddress::IsLoopbackHost(parts.host)) return {};
        return "\"" + url +
               "\" is plain http: to another machine; only https: is verified (http: is for 127.0.0.1 only)";
    }
    return "\"" + url + "\" is neither https: nor http:";
}

namespace {

// The header's name in lower case: "Location: /x" -> "location".
std::string HeaderName(std::string_view line) {
    std::string name(line.substr(0, line.find(':')));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string_view HeaderValue(std::string_view line) {
    line.remove_prefix(std::min(line.size(), line.find(':') + 1));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() &&
           (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// A redirect's target, absolute: a relative Location is taken against the address it came from, as
// libcurl will take it. Empty when it is no address.
std::string ResolveUrl(const CurlLibrary& curl, const std::string& base, const std::string& location) {
    CURLU* handle = curl.url();
    if (!handle) return {};
    std::string absolute;
    char* text = nullptr;
    if (curl.url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl.url_set(handle, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
        curl.url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK)
        absolute = text;
    curl.free(text);
    curl.url_cleanup(handle);
    return absolute;
}

// Only the web, also after redirects: a redirect to file:, ftp: and the like fails. A request that
// started as https: stays on https: through redirects; only a local development server (plain
// http:, loopback) may send the game on to https:. A libcurl older than 7.85 knows only the bit
// masks; one that takes neither form is not used at all.
bool KeepToTheWeb(const CurlLibrary& curl, CURL* handle, const std::string& url) {
    UrlParts parts;
    const bool fromHttp = ParseUrl(url, parts) && parts.scheme == "http";
    if (curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, fromHttp ? "http,https" : "https") == CURLE_OK)
        return true;
        // The older options, deprecated where the text forms exist.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const long web = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    return curl.easy_setopt(handle, CURLOPT_PROTOCOLS, web) == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS, fromHttp ? web : long{CURLPROTO_HTTPS}) ==
               CURLE_OK;
#pragma GCC diagnostic pop
}

}  // namespace

std::unique_ptr<HttpRequest> HttpRequest::Get(std::string url, HttpOptions options) {
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(url), std::move(options)));
}

HttpRequest::HttpRequest(std::string url, HttpOptions options)
    : url(std::move(url)), options(std::move(options)), sha(std::make_unique<Sha256>()) {
    HttpLimits limits = Limits();
    worker = std::thread([this, limits] { Run(limits); });
}

HttpRequest::~HttpRequest() {
    cancel.store(true);
    // A handle means libcurl is loaded: asking for it does not wait.
    if (void* pool = multi.load()) CurlLibrary::Get()->multi_wakeup(static_cast<CURLM*>(pool));
    if (worker.joinable()) worker.join();
    if (easy) CurlLibrary::Get()->easy_cleanup(static_cast<CURL*>(easy));
    if (void* pool = multi.load()) CurlLibrary::Get()->multi_cleanup(static_cast<CURLM*>(pool));
}

// [SECTION] The body, in memory or in a file (worker thread)

bool HttpRequest::OpenBodyFile() {
    if (options.bodyFile.empty()) return true;
    bodyFd = ::open(options.bodyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (bodyFd >= 0) return true;
    errorText = "cannot write " + options.bodyFile + ": " + std::strerror(errno);
    return false;
}

// Keeps a complete body on disk (true when it is), or removes what arrived of a failed one.
bool HttpRequest::FinishBodyFile(bool keep) {
    if (bodyFd < 0) return true;
    bool ok = keep && ::fsync(bodyFd) == 0;
    int err = errno;
    if (::close(bodyFd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    bodyFd = -1;
    if (keep && !ok) errorText = "cannot write " + options.bodyFile + ": " + std::strerror(err);
    if (!ok) ::unlink(options.bodyFile.c_str());
    return ok;
}

bool HttpRequest::Keep(const char* data, size_t n) {
    if (bodyFd < 0) {
        body.insert(body.end(), data, data + n);
        return true;
    }
    while (n > 0) {
        ssize_t written = ::write(bodyFd, data, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            errorText =
                "cannot write " + options.bodyFile + ": " + std::strerror(written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    if (request->cancel.load(std::memory_order_relaxed)) return 0;
    if (request->expectedBytes == -1 && request->received == 0) {
        curl_off_t length = -1;
        CurlLibrary::Get()->easy_getinfo(static_cast<CURL*>(request->easy),
                                         CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        request->expectedBytes = length;
        if (request->bodyFd < 0 && length > 0 &&
            static_cast<unsigned long long>(length) <= request->maxBodyBytes)
            request->body.reserve(static_cast<size_t>(length));
    }
    // The size limit holds whatever the server declares: a body without a length is cut off here.
    if (n > request->maxBodyBytes - request->received) {
        request->tooLarge = true;
        return 0;
    }
    if (!request->Keep(data, n)) {
        request->writeFailed = true;
        return 0;
    }
    request->sha->Update(std::span(reinterpret_cast<const uint8_t*>(data), n));
    request->received += n;
    if (request->expectedBytes > 0) {
        float fraction = static_cast<float>(static_cast<double>(request->received) /
                                            static_cast<double>(request->expectedBytes));
        request->progress.store(std::min(fraction, 1.0f), std::memory_order_relaxed);
    }
    return n;
}

// Each response (a redirect's too) starts with its status line; the blank line ends its headers.
// A redirect's Location is checked here, before libcurl follows it, by the rule the first address
// passed: a loopback start may not send the game on to plain http: elsewhere.
size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        request->headersEnded = false;
        const size_t code = line.find(' ');
        request->redirecting =
            code != std::string_view::npos && code + 1 < line.size() && line[code + 1] == '3';
    } else if (line == "\r\n" || line == "\n") {
        request->headersEnded = true;
    } else if (request->redirecting && HeaderName(line) == "location" &&
               !request->RedirectAllowed(HeaderValue(line))) {
        return 0;  // ends the transfer before the redirect is followed
    }
    return n;
}

bool HttpRequest::RedirectAllowed(std::string_view location) {
    const CurlLibrary& curl = *CurlLibrary::Get();  // loaded: this runs inside a transfer
    char* current = nullptr;
    curl.easy_getinfo(static_cast<CURL*>(easy), CURLINFO_EFFECTIVE_URL, &current);
    std::string target = ResolveUrl(curl, current ? current : url, std::string(location));
    if (target.empty()) {
        refusedRedirect =
            "the server redirected to \"" + std::string(location) + "\", which is not a web address";
        return false;
    }
    if (std::string why = Http::RefusedUrl(target); !why.empty()) {
        refusedRedirect = "refused the redirect to " + target + ": " + why;
        return false;
    }
    return true;
}

int HttpRequest::OnProgress(void* self, long long, long long, long long, long long) {
    auto* request = static_cast<HttpRequest*>(self);
    if (request->cancel.load(std::memory_order_relaxed)) return 1;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - request->started).count();
    if (seconds > static_cast<double>(request->averageGraceSeconds) &&
        static_cast<double>(request->received) <
            seconds * static_cast<double>(request->minAverageBytesPerSecond)) {
        request->tooSlow = true;
        return 1;
    }
    return 0;
}

// [SECTION] The transfer (worker thread)

void HttpRequest::Run(HttpLimits limits) {
    // Without libcurl the request fails at once, saying why.
    const CurlLibrary* curl = CurlLibrary::Get();
    CURL* handle = curl ? curl->easy_init() : nullptr;
    CURLM* pool = curl ? curl->multi_init() : nullptr;
    easy = handle;
    multi.store(pool);  // a cancel from now on wakes the transfer; one before is seen by the loop
    char errorBuffer[CURL_ERROR_SIZE] = {};
    maxBodyBytes = options.maxBodyBytes > 0 && options.maxBodyBytes < limits.maxBodyBytes
                       ? static_cast<size_t>(options.maxBodyBytes)
                       : limits.maxBodyBytes;
    minAverageBytesPerSecond = limits.minAverageBytesPerSecond;
    averageGraceSeconds = limits.averageGraceSeconds;
    started = std::chrono::steady_clock::now();
    CURLcode result = CURLE_FAILED_INIT;
    curl_off_t declaredLength = -1;
    bool fileOpened = OpenBodyFile();
    bool started = handle && pool && fileOpened;
    bool keptToTheWeb = true;
    if (started) {
        curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl->easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        curl->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // never raise SIGALRM or SIGPIPE in the game
        curl->easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
        curl->easy_setopt(handle, CURLOPT_USERAGENT, "zuvstepper/1.0");
        curl->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl->easy_setopt(handle, CURLOPT_MAXREDIRS, limits.maxRedirects);
        curl->easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl->easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        // The bundle file names the extra authority; the system's authorities stay trusted
        // through the certificate folder (CAPATH), which this leaves as built in.
        if (!options.caFile.empty()) curl->easy_setopt(handle, CURLOPT_CAINFO, options.caFile.c_str());
        curl->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl->easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
        curl->easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
        curl->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodyBytes));
        curl->easy_setopt(handle, CURLOPT_FAILONERROR, 1L);  // a status of 400 or more ends the transfer
        curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
        curl->easy_setopt(handle, CURLOPT_WRITEDATA, this);
        curl->easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
        curl->easy_setopt(handle, CURLOPT_HEADERDATA, this);
        curl->easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &HttpRequest::OnProgress);
        curl->easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        curl->easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        keptToTheWeb = KeepToTheWeb(*curl, handle, url);
        started = keptToTheWeb && curl->multi_add_handle(pool, handle) == CURLM_OK;
    }
    int running = started ? 1 : 0;
    while (running && !cancel.load()) {
        if (curl->multi_perform(pool, &running) != CURLM_OK) break;
        if (running) curl->multi_poll(pool, nullptr, 0, 1000, nullptr);
    }
    if (started) {
        int queued = 0;
        while (CURLMsg* message = curl->multi_info_read(pool, &queued)) {
            if (message->msg == CURLMSG_DONE) result = message->data.result;
        }
        curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        curl->easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declaredLength);
        curl->multi_remove_handle(pool, handle);
        curl->easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);  // the buffer lives on this stack
    }

    const bool cancelled = cancel.load();
    const bool replied = result == CURLE_OK && status < 400;
    // A connection closed after the status line or inside the headers is no reply at all.
    const bool cutHeaders = replied && !headersEnded;
    const bool shortBody =
        replied && declaredLength >= 0 && received != static_cast<uint64_t>(declaredLength);
    const bool succeeded = !cancelled && fileOpened && replied && !cutHeaders && !shortBody && status >= 100;
    const bool bodyKept = FinishBodyFile(succeeded);
    if (cancelled) {
        networkError = true;
        errorText = "cancelled";
    } else if (!keptToTheWeb) {
        networkError = true;
        errorText = "this system's libcurl cannot keep a download to http: and https:";
    } else if (!fileOpened || (succeeded && !bodyKept)) {
        networkError = true;  // errorText says which file could not be written
    } else if (cutHeaders) {
        networkError = true;
        errorText = "the server closed the connection before the end of its headers";
    } else if (shortBody) {
        networkError = true;
        errorText = "body of " + std::to_string(received) + " bytes where " + std::to_string(declaredLength) +
                    " were declared";
    } else if (succeeded) {
        digest = sha->HexDigest();
        progress.store(1.0f);
    } else if (result == CURLE_OK || result == CURLE_HTTP_RETURNED_ERROR) {
        httpError = true;
        errorText = "HTTP status " + std::to_string(status);
    } else {
        networkError = true;
        if (tooSlow)
            errorText = "download slower than " + std::to_string(limits.minAverageBytesPerSecond) +
                        " bytes per second on average";
        else if (!refusedRedirect.empty())
            errorText = refusedRedirect;
        else if (tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            errorText = "response larger than " + std::to_string(maxBodyBytes) + " bytes";
        else if (!writeFailed)  // else errorText says which file could not be written
            errorText = errorBuffer[0] ? errorBuffer
                        : curl
                            ? curl->easy_strerror(result)
                            : "downloads are not possible on this system (" + CurlLibrary::loadError() + ")";
    }
    if (networkError || httpError) {
        body.clear();
        body.shrink_to_fit();
        Log::Line("Http: GET " + url + " failed: " + errorText);
    }
    done.store(true, std::memory_order_release);
}

float HttpRequest::Progress() const {
    return progress.load(std::memory_order_relaxed);
}
bool HttpRequest::IsDone() const {
    return done.load(std::memory_order_acquire);
}
bool HttpRequest::IsNetworkError() const {
    return IsDone() && networkError;
}
bool HttpRequest::IsHttpError() const {
    return IsDone() && httpError;
}
long HttpRequest::Status() const {
    return IsDone() ? status : 0;
}
const std::vector<uint8_t>& HttpRequest::Body() const {
    return IsDone() ? body : NoBody();
}
uint64_t HttpRequest::BodySize() const {
    return IsDone() ? received : 0;
}
std::string HttpRequest::BodySha256() const {
    return IsDone() ? digest : std::string();
}
std::string HttpRequest::ErrorText() const {
    return IsDone() ? errorText : std::string();
}

}  // namespace zuv
