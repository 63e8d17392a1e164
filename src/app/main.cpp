// zuvstepper: the game in a window, or headless on a fixed clock for tests and tools.
#include <CLI/CLI.hpp>

#include "app/LintMapCommand.h"
#include "app/PlayMapCommand.h"
#include "platform/app/App.h"
#include "platform/io/Files.h"
#include "platform/io/Http.h"
#include "scene/RenderCheckScene.h"

int main(int argc, char** argv) {
    zuv::Http::GlobalInit();  // before any thread exists, as libcurl asks
    zuv::Files::IgnoreFileSizeSignal();
    // Until the menu exists, starting the game with no arguments plays the first level.
    const char* playFirstLevel[] = {argc > 0 ? argv[0] : "zuvstepper", "play-map", "--level", "1", nullptr};
    if (argc <= 1) {
        argc = 4;
        argv = const_cast<char**>(playFirstLevel);
    }
    zuv::AppOptions options;
    options.startScene = zuv::RenderCheckScene::kName;
    bool windowed = false;

    CLI::App cli{"ZUV Stepper: a music game where a ball hops from tile to tile on the beat"};
    cli.add_flag("--headless", options.headless, "Run without a window or audio device, on a fixed clock");
    cli.add_option("--dt", options.dt, "Headless frame length in seconds")->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--frames", options.frames, "Quit after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", options.screenshot, "Write the last frame to this PNG file");
    cli.add_option("--data-dir", options.dataDir, "Folder for progress and downloaded songs");
    auto* full = cli.add_flag("--fullscreen", options.fullscreen, "Start in fullscreen (F11 toggles)");
    cli.add_flag("--windowed", windowed, "Start in a window (the default)")->excludes(full);
    cli.add_flag("--software", options.software, "Draw with the software rasteriser");
    cli.add_option("--scene", options.startScene, "Start in this scene")
        ->check(CLI::IsMember({std::string(zuv::RenderCheckScene::kName)}));
    AddPlayMapCommand(cli);
    AddLintMapCommand(cli);
    CLI11_PARSE(cli, argc, argv);
    if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;

    zuv::RenderCheckScene::Register();
    zuv::App app;
    return app.Run(options);
}
