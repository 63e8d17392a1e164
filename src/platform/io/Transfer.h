// A song archive on its way into a file, on a background thread, polled once per frame: fetched
// from a content server (HttpRequest) or read from a folder of this machine (FileFetch), so that
// either goes through the same delivery.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zuv {

class Transfer {
public:
    struct Options {
        std::string caFile;    // https: a certificate authority trusted besides the system's
        std::string bodyFile;  // where the body goes; removed again when the transfer fails
        uint64_t expectedBytes =
            0;  // the most the body may hold (a longer one fails at once); 0: HttpLimits' size
    };

    // Starts the transfer at once: a file: address (FileUrl) is read by FileFetch, any other is
    // fetched by HttpRequest, which keeps to http: and https:, also through redirects.
    static std::unique_ptr<Transfer> Start(const std::string& url, Options options);
    // Why Start would not take url, or empty when it would: FileUrl::Refused for a file: address,
    // Http::RefusedUrl for any other.
    static std::string RefusedUrl(const std::string& url);

    // Cancels a running transfer and waits for its thread.
    virtual ~Transfer() = default;
    virtual float Progress() const = 0;  // 0..1; 0 while the size is unknown; 1 once done without error
    virtual bool IsDone() const = 0;
    virtual bool IsFailed() const = 0;          // done without the whole body in bodyFile
    virtual uint64_t BodySize() const = 0;      // bytes taken so far, also by a failed transfer, once done
    virtual std::string ErrorText() const = 0;  // why it failed, once done
};

}  // namespace zuv
