// The command line of every program of the game: CLI11's parse with the shared exit codes
// (platform/core/ExitCode.h). A parse error prints CLI11's own message and ends with kExitInput;
// --help, which lists the exit codes, and --version end with 0; a command that runs inside the
// parse (a sub-command's callback) ends with its own code.
//
//   if (std::optional<int> done = zuv::CommandLine::Parse(cli, argc, argv)) return *done;
#pragma once

#include <optional>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace zuv {

class CommandLine {
public:
    // Parses argv into `app`, after adding the exit codes to the help of it and of its
    // sub-commands. Empty when the program is to go on; else the code to end with now.
    static std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv);
    // Ends a command that runs inside the parse with its exit code; Parse returns it.
    [[noreturn]] static void End(int code);
    // Refuses an empty value (an input error): `--data-dir ""` names no folder, and must not fall
    // back on the player's own one. Returns the option for more settings.
    static CLI::Option* NotEmpty(CLI::Option* option);
    // The exit codes, as --help lists them.
    static const char* ExitCodesHelp();
};

}  // namespace zuv
