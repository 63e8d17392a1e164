// zuvstepper-content-server: the local content server for development and tests. Serves the song
// archives of a folder on 127.0.0.1 and prints its address; the game takes it as --content-url.
//
//   zuvstepper-content-server --dir build/content/server [--port 8080] [--fault cut] [--rate 200000]
//   zuvstepper play-map --level 3 --content-url http://127.0.0.1:8080/song_
//
// It runs until it is interrupted (SIGINT or SIGTERM). --port-file writes the port to a file once
// listening, for scripts that start it in the background on a free port.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include <unistd.h>

#include "ContentServer.h"
#include "platform/app/CommandLine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Version.h"
#include "platform/io/Files.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    int port = 0;
    std::string faultName = "none";
    long rate = 0;
    std::string portFile;
    CLI::App cli{"Serves the song archives of a folder on 127.0.0.1, optionally with a fault"};
    cli.set_version_flag("--version", zuv::Version::Line("zuvstepper-content-server"));
    cli.add_option("--dir", dir, "folder holding the archives song_N")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--port", port, "port to listen on (0: a free one)")->check(CLI::Range(0, 65535));
    cli.add_option("--fault", faultName, std::string("answer every request with this fault: ") + contentserver::FaultNames());
    cli.add_option("--rate", rate, "send at most this many bytes a second (0: no limit)")->check(CLI::NonNegativeNumber);
    cli.add_option("--port-file", portFile, "write the port to this file once listening");
    if (std::optional<int> done = zuv::CommandLine::Parse(cli, argc, argv)) return *done;

    auto fault = contentserver::ParseFault(faultName);
    if (!fault) {
        std::fprintf(stderr, "zuvstepper-content-server: unknown fault \"%s\" (one of %s)\n", faultName.c_str(),
                     contentserver::FaultNames());
        return zuv::kExitInput;
    }
    contentserver::ContentServer server(dir);
    server.SetFault(*fault);
    server.SetRate(rate);
    if (server.Start(port) < 0) {
        std::fprintf(stderr, "zuvstepper-content-server: cannot listen on 127.0.0.1:%d\n", port);
        return zuv::kExitInput;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("zuvstepper-content-server: serving %s at %s (fault %s)\n", dir.c_str(), server.BaseUrl().c_str(),
                contentserver::FaultName(*fault));
    std::fflush(stdout);
    if (!portFile.empty() && !zuv::Files::WriteText(portFile, std::to_string(server.Port()) + "\n")) {
        std::fprintf(stderr, "zuvstepper-content-server: cannot write %s\n", portFile.c_str());
        return zuv::kExitInput;
    }
    while (!stopRequested) ::usleep(100 * 1000);
    server.Stop();
    return zuv::kExitSuccess;
}
