/*
 * Picks which kind of Transfer carries an address: FileFetch for file: addresses in every build,
 * and for the rest WebFetch in the browser or HttpRequest elsewhere. Start and RefusedUrl branch
 * on the same tests in the same order, so a new kind of address has to be added to both.
 */
#include "platform/io/Transfer.h"

#include "platform/io/FileFetch.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Http.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/WebFetch.h"
#endif

namespace zuv {
namespace {

uint64_t MostBodyBytes() {
#ifdef __EMSCRIPTEN__
    return WebFetch::Limits().maxBodyBytes;
#else
    return HttpRequest::Limits().maxBodyBytes;
#endif
}

}  // namespace

std::unique_ptr<Transfer> Transfer::Start(const std::string& url, Options options) {
    if (FileUrl::IsFileUrl(url)) {
        Result<std::string> path = FileUrl::PathOf(url);
        // With no expected size given, a local copy gets the same cap as a download in this build.
        uint64_t most = options.expectedBytes ? options.expectedBytes : MostBodyBytes();
        // An address that RefusedUrl would refuse names no file to read: the copy fails at once.
        return FileFetch::Start(path ? *path : url, std::move(options.bodyFile), most);
    }
#ifdef __EMSCRIPTEN__
    return WebFetch::Start(url, std::move(options.bodyFile));  // the browser's own certificates
#else
    return HttpRequest::Get(
        url, HttpOptions{std::move(options.caFile), std::move(options.bodyFile), options.expectedBytes});
#endif
}

std::string Transfer::RefusedUrl(const std::string& url) {
    if (FileUrl::IsFileUrl(url)) return FileUrl::Refused(url);
#ifdef __EMSCRIPTEN__
    return WebFetch::RefusedUrl(url);
#else
    return Http::RefusedUrl(url);
#endif
}

}  // namespace zuv
