// The local content server: hands out the song archives of one folder on 127.0.0.1, as a real
// static host would, or with one of the faults real hosts and networks show, for testing.
//
//   GET /song_<id>   the file song_<id> of the folder (application/zip); nothing else is served.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace contentserver {

enum class Fault {
    None,         // the file as it is
    Slow,         // a few bytes now and then: slower than any player would wait for
    Cut,          // half the file, then the connection drops (the length was announced)
    CutNoLength,  // half the file, ended by closing the connection, with no length announced
    NotFound,     // 404
    ServerError,  // 500
    WrongBytes,   // the right length, some bytes changed
    Silent,       // takes the request and never answers
    NotZip,       // a web page instead of the archive
    NoClip,       // a sound zip that holds no song_<id>.ogg
    BadOgg,       // a zip whose song_<id>.ogg is damaged
    Repacked,     // a sound zip with the right clip, compressed: not the bytes published
    Endless,      // the file, then zeros with no length announced, to 1 GiB: longer than published
};

std::optional<Fault> ParseFault(std::string_view name);
const char* FaultName(Fault fault);
const char* FaultNames();  // for --help: "none, slow, cut, ..."

class ContentServer {
public:
    explicit ContentServer(std::string folder);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Listens on 127.0.0.1 at port, or a free port for 0; the port, or -1 when it cannot bind.
    int Start(int port = 0);
    // Ends every answer under way (also a silent or slow one) and stops listening.
    void Stop();

    void SetFault(Fault value) { fault.store(value); }
    // The next request alone gets this fault; the one after is served as SetFault says again.
    void FailNextRequest(Fault value) { once.store(value); }
    // Sends at most this many bytes a second (0: as fast as it goes), to watch a download's progress.
    void SetRate(long bytesPerSecond) { rate.store(bytesPerSecond); }

    int Port() const { return port; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>/song_"
    int Requests() const { return requests.load(); }

private:
    void Routes();
    bool Pause(int milliseconds) const;  // false once stopping

    std::string folder;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<Fault> fault{Fault::None};
    std::atomic<Fault> once{Fault::None};
    std::atomic<long> rate{0};
    std::atomic<int> requests{0};
    std::atomic<bool> stopping{false};
    int port = -1;
};

}  // namespace contentserver
