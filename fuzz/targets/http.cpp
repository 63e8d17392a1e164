// Any bytes as a content server's reply: a server on 127.0.0.1 writes them to the game's HTTP
// request and closes, so the status line, headers and body go through curl and the request's
// header and body callbacks as a song download's would. The first byte picks where the body goes
// (memory or a file). A reply is taken, or refused as a network or HTTP error, never a crash.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/io/Http.h"

namespace {

// Serves one connection per input: the reply is written whole, then the connection closed.
class ReplyServer {
public:
    ReplyServer() {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
    }

    void SetReply(const uint8_t* data, size_t size) {
        std::lock_guard lock(mutex);
        reply.assign(data, data + size);
    }

    int port = 0;

private:
    void Serve() {
        for (;;) {
            int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ReadRequest(client);
            std::vector<uint8_t> bytes;
            {
                std::lock_guard lock(mutex);
                bytes = reply;
            }
            for (size_t sent = 0; sent < bytes.size();) {
                ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    // The request's headers end with a blank line; what they say does not matter here.
    static void ReadRequest(int client) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
        }
    }

    int listener = -1;
    std::mutex mutex;
    std::vector<uint8_t> reply;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplyServer* server = [] {
        zuv::Log::SetEcho(false);
        zuv::HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.lowSpeedSeconds = 2;  // a reply shorter than it declares ends when the server closes
        limits.maxRedirects = 0;     // a Location header must not send the request anywhere else
        limits.maxBodyBytes = 512 * 1024;
        zuv::HttpRequest::SetLimits(limits);
        return new ReplyServer();
    }();
    if (size == 0) return 0;
    server->SetReply(data + 1, size - 1);
    zuv::HttpOptions options;
    if (data[0] & 1) options.bodyFile = "/tmp/zuv-fuzz-http-" + std::to_string(::getpid()) + ".ogg";
    auto request = zuv::HttpRequest::Get("http://127.0.0.1:" + std::to_string(server->port) + "/song_1", options);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!request->IsDone() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (request->IsDone()) {
        bool failed = request->IsNetworkError() || request->IsHttpError();
        // A failed request hands over no body and no digest.
        if (failed && (!request->Body().empty() || !request->BodySha256().empty())) std::abort();
        if (!failed && request->Progress() != 1.0f) std::abort();
        (void)request->ErrorText();
        (void)request->Status();
    }
    return 0;
}
