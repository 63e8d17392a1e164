// Command line of zuvstepper until the game's own main arrives (build scaffolding; see
// src/standin/README.md): only the play-map command.
#include <CLI/CLI.hpp>

#include "app/PlayMapCommand.h"

int main(int argc, char** argv) {
    CLI::App app{"ZUV Stepper"};
    app.require_subcommand(1);
    AddPlayMapCommand(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
