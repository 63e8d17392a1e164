#include "app/ContentOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "platform/app/CommandLine.h"
#include "platform/core/ExitCode.h"
#include "platform/io/ContentSearch.h"

using namespace zuv;

namespace {

// --help needs no content; it is answered after the options' handlers have run.
bool HelpAsked(const CLI::App& app) {
    if (app.get_help_ptr() && app.get_help_ptr()->count() > 0) return true;
    for (const CLI::App* sub : app.get_subcommands())
        if (HelpAsked(*sub)) return true;
    return false;
}

}  // namespace

void AddContentOptions(CLI::App& app) {
    app.add_option_function<std::string>(
           "--content-dir",
           [&app](const std::string& dir) {
               if (HelpAsked(app)) return;
               Status used = ContentSearch::Use(dir);
               if (used) return;
               std::fprintf(stderr, "zuvstepper: %s\n", used.error().message.c_str());
               CommandLine::End(kExitInput);
           },
           "Folder of the game's content (catalogue, maps, art, songs); by default the installed copy in "
           "../share/zuvstepper beside the program, or the build tree")
        // Handled also when absent: that is when the default places are searched.
        ->force_callback();
}
