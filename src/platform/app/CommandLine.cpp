#include "platform/app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <string>

#include "platform/core/ExitCode.h"

namespace zuv {
namespace {

// A sub-command made after this runs inherits the footer; those made before get it here.
void AddExitCodes(CLI::App& app) {
    std::string footer = app.get_footer();
    if (footer.find(CommandLine::ExitCodesHelp()) == std::string::npos)
        app.footer(footer.empty() ? CommandLine::ExitCodesHelp()
                                  : footer + "\n\n" + CommandLine::ExitCodesHelp());
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) AddExitCodes(*sub);
}

}  // namespace

const char* CommandLine::ExitCodesHelp() {
    return "Exit status:\n"
           "  0  success\n"
           "  1  a run lost, or findings reported\n"
           "  2  a usage or input error: a bad option, a file that cannot be read, used or written\n"
           "  3  an input script's error\n"
           "  4  the time limit passed before the run ended";
}

std::optional<int> CommandLine::Parse(CLI::App& app, int argc, const char* const* argv) {
    AddExitCodes(app);
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        // A command that ran inside the parse: its code, and it has said why itself.
        if (e.get_name() == "RuntimeError") return e.get_exit_code();
        // Prints the help, the version or CLI11's message; its codes 105-109 are all bad input.
        return app.exit(e) == 0 ? kExitSuccess : kExitInput;
    }
}

CLI::Option* CommandLine::NotEmpty(CLI::Option* option) {
    return option->check(CLI::Validator(
        [](const std::string& value) {
            return value.empty() ? std::string("an empty value names nothing") : std::string();
        },
        ""));
}

void CommandLine::End(int code) {
    if (code == kExitSuccess) throw CLI::Success();
    throw CLI::RuntimeError(code);
}

}  // namespace zuv
