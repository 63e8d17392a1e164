#include "ContentServer.h"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/io/Archive.h"
#include "platform/io/Files.h"

namespace contentserver {
namespace {

struct Named {
    Fault fault;
    const char* name;
};

constexpr Named kFaults[] = {
    {Fault::None, "none"},          {Fault::Slow, "slow"},
    {Fault::Cut, "cut"},            {Fault::CutNoLength, "cut-no-length"},
    {Fault::NotFound, "404"},       {Fault::ServerError, "500"},
    {Fault::WrongBytes, "wrong-bytes"}, {Fault::Silent, "silent"},
    {Fault::NotZip, "not-zip"},     {Fault::NoClip, "no-clip"},
    {Fault::BadOgg, "bad-ogg"},     {Fault::Repacked, "repacked"},
    {Fault::Endless, "endless"},
};

using Bytes = std::vector<uint8_t>;

// A zip of the given entries as bytes (the archive writer works on files).
Bytes Zip(const std::vector<zuv::ArchiveEntry>& entries, bool compress) {
    char pattern[] = "/tmp/zuv-contentserver-XXXXXX";
    int fd = ::mkstemp(pattern);
    if (fd < 0) return {};
    ::close(fd);
    Bytes bytes;
    if (zuv::Archive::Write(pattern, entries, compress))
        if (auto read = zuv::Files::ReadBytes(pattern)) bytes = std::move(*read);
    ::unlink(pattern);
    return bytes;
}

// The clip inside an archive, or nothing.
Bytes ClipOf(const std::string& archivePath, const std::string& clipName) {
    auto archive = zuv::Archive::Open(archivePath);
    if (!archive) return {};
    auto clip = archive->ReadEntry(clipName, 256u * 1024 * 1024);
    return clip ? std::move(*clip) : Bytes{};
}

// The body a fault sends in place of the file, for the faults that change the bytes.
Bytes Substitute(Fault fault, const std::string& path, const std::string& name, Bytes file) {
    const std::string clipName = name + ".ogg";
    switch (fault) {
        case Fault::WrongBytes:
            for (size_t i = file.size() / 3; i < file.size() && i < file.size() / 3 + 64; ++i) file[i] ^= 0x5A;
            return file;
        case Fault::NotZip: {
            std::string page = "<html><body>Welcome to our network! Please sign in.</body></html>";
            return Bytes(page.begin(), page.end());
        }
        case Fault::NoClip:
            return Zip({{"readme.txt", Bytes{'h', 'i'}}}, false);
        case Fault::BadOgg: {
            Bytes clip = ClipOf(path, clipName);
            for (size_t i = clip.size() / 2; i < clip.size() && i < clip.size() / 2 + 64; ++i) clip[i] ^= 0x5A;
            return Zip({{clipName, std::move(clip)}}, false);
        }
        case Fault::Repacked:
            return Zip({{clipName, ClipOf(path, clipName)}}, true);
        default:
            return file;
    }
}

}  // namespace

std::optional<Fault> ParseFault(std::string_view name) {
    for (const Named& n : kFaults)
        if (name == n.name) return n.fault;
    return std::nullopt;
}

const char* FaultName(Fault fault) {
    for (const Named& n : kFaults)
        if (fault == n.fault) return n.name;
    return "?";
}

const char* FaultNames() {
    return "none, slow, cut, cut-no-length, 404, 500, wrong-bytes, silent, not-zip, no-clip, bad-ogg, repacked, endless";
}

ContentServer::ContentServer(std::string folder) : folder(std::move(folder)), server(std::make_unique<httplib::Server>()) {
    // One request per connection: a body sent without a length then ends where the connection does.
    server->set_keep_alive_max_count(1);
    // The browser build fetches from its page's origin: every answer, an error too, may be read by
    // any origin, as from the published song host.
    server->set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    Routes();
}

ContentServer::~ContentServer() { Stop(); }

int ContentServer::Start(int wanted) {
    stopping = false;
    bool bound = wanted > 0 ? server->bind_to_port("127.0.0.1", wanted) : false;
    port = wanted > 0 ? (bound ? wanted : -1) : server->bind_to_any_port("127.0.0.1");
    if (port <= 0) return port = -1;
    listener = std::thread([this] { server->listen_after_bind(); });
    // stop() does nothing until the listener has begun, and the listener would then run for ever.
    for (int i = 0; i < 5000 && !server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void ContentServer::Stop() {
    stopping = true;
    if (server) server->stop();
    if (listener.joinable()) listener.join();
}

std::string ContentServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/song_"; }

bool ContentServer::Pause(int milliseconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!stopping && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !stopping;
}

void ContentServer::Routes() {
    // Only song_<digits>: no other name, and no way out of the folder.
    server->Get(R"(/(song_[1-9][0-9]{0,8}))", [this](const httplib::Request& req, httplib::Response& res) {
        ++requests;
        Fault now = once.exchange(Fault::None);
        if (now == Fault::None) now = fault.load();
        const std::string name = req.matches[1];
        const std::string path = zuv::Files::Join(folder, name);
        if (now == Fault::NotFound) {
            res.status = 404;
            res.set_content("not here\n", "text/plain");
            return;
        }
        if (now == Fault::ServerError) {
            res.status = 500;
            res.set_content("the server is having a bad day\n", "text/plain");
            return;
        }
        if (now == Fault::Silent) {
            Pause(120000);
            res.status = 503;
            return;
        }
        auto file = zuv::Files::ReadBytes(path);
        if (!file) {
            res.status = 404;
            res.set_content("no such song\n", "text/plain");
            return;
        }
        auto body = std::make_shared<Bytes>(Substitute(now, path, name, std::move(*file)));
        const char* type = now == Fault::NotZip ? "text/html" : "application/zip";
        const size_t half = body->size() / 2;
        const long perSecond = rate.load();
        auto provide = [this, body, now, half, perSecond](size_t offset, httplib::DataSink& sink) {
            if (now == Fault::Slow) {  // 20 bytes a second
                if (!Pause(500)) return false;
                size_t n = std::min<size_t>(10, body->size() - offset);
                sink.write(reinterpret_cast<const char*>(body->data()) + offset, n);
                return true;
            }
            if (now == Fault::Endless && offset >= body->size()) {
                static const std::string zeros(64 * 1024, '\0');
                if (offset >= body->size() + (size_t{1} << 30)) {
                    sink.done();
                    return true;
                }
                return !stopping && sink.write(zeros.data(), zeros.size());
            }
            size_t end = body->size();
            if (now == Fault::Cut || now == Fault::CutNoLength) end = half;
            if (offset >= end) {
                if (now == Fault::Cut) return false;  // drop the connection short of the length
                sink.done();  // no length announced: closing the connection ends the body
                return true;
            }
            size_t n = end - offset;
            if (perSecond > 0) {  // a twentieth of a second's worth, then a pause
                n = std::min<size_t>(n, static_cast<size_t>(std::max<long>(1, perSecond / 20)));
                if (offset > 0 && !Pause(50)) return false;
            }
            n = std::min<size_t>(n, 64 * 1024);
            sink.write(reinterpret_cast<const char*>(body->data()) + offset, n);
            return true;  // with a length announced, the server ends the body itself (no done())
        };
        if (now == Fault::CutNoLength || now == Fault::Endless) {
            res.set_content_provider(type, [provide](size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
        } else {
            res.set_content_provider(body->size(), type, [provide](size_t offset, size_t, httplib::DataSink& sink) {
                return provide(offset, sink);
            });
        }
        // Archives never change under a name: a published song_<id> may be kept for a year.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    });
}

}  // namespace contentserver
