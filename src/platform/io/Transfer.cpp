#include "platform/io/Transfer.h"

#include "platform/io/FileFetch.h"
#include "platform/io/FileUrl.h"
#include "platform/io/Http.h"

namespace zuv {

std::unique_ptr<Transfer> Transfer::Start(const std::string& url, Options options) {
    if (FileUrl::IsFileUrl(url)) {
        Result<std::string> path = FileUrl::PathOf(url);
        uint64_t most = options.expectedBytes ? options.expectedBytes : HttpRequest::Limits().maxBodyBytes;
        // An address that RefusedUrl would refuse names no file to read: the copy fails at once.
        return FileFetch::Start(path ? *path : url, std::move(options.bodyFile), most);
    }
    return HttpRequest::Get(
        url, HttpOptions{std::move(options.caFile), std::move(options.bodyFile), options.expectedBytes});
}

std::string Transfer::RefusedUrl(const std::string& url) {
    return FileUrl::IsFileUrl(url) ? FileUrl::Refused(url) : Http::RefusedUrl(url);
}

}  // namespace zuv
