// zuvstepper: the whole game in a window, or headless on a fixed clock for tests and tools; the
// designers' play-map; the render check scene.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>
#include <string>

#include "app/AdsOptions.h"
#include "app/ContentOptions.h"
#include "app/GameCommand.h"
#include "app/GameOptions.h"
#include "app/PlayMapCommand.h"
#ifndef __EMSCRIPTEN__
#include "app/ImportCommand.h"
#include "app/LintMapCommand.h"
#include "app/RecordCommand.h"
#endif
#include "app/WindowFlags.h"
#include "platform/app/App.h"
#include "platform/app/CommandLine.h"
#include "platform/core/ExitCode.h"
#include "platform/core/Version.h"
#include "platform/io/DataFolderLock.h"
#include "platform/io/Files.h"
#include "scene/MenuScene.h"
#include "scene/RenderCheckScene.h"
#include "scene/ShopCheckScene.h"

namespace {

int RunScene(const GameOptions& o, const std::string& sceneName) {
    if (!o.dataDir.empty()) zuv::Files::SetDataDir(o.dataDir);
    // One copy of the game per data folder: a second one would overwrite the first one's progress.
    if (std::string held = zuv::DataFolderLock::Hold(zuv::Files::DataDir()); !held.empty()) {
        std::fprintf(stderr, "zuvstepper: %s\n", held.c_str());
        return zuv::kExitInput;
    }
    zuv::AppOptions options;
    options.startScene = sceneName;
    options.headless = o.headless;
    options.dt = o.dt;
    options.frames = o.frames;
    options.screenshot = o.screenshot;
    options.labelReport = o.labelReport;
    options.dataDir = o.dataDir;
    options.fullscreen = o.fullscreen;
    WindowFlags::Shared().ApplyTo(options);
    if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
    zuv::RenderCheckScene::Register();
    scene::RegisterMenuScene();
    scene::ShopCheckScene::Register();
    // Kept past main: in a browser the frames run after it has returned.
    static zuv::App app;
    return app.Run(options);
}

}  // namespace

int main(int argc, char** argv) {
    zuv::Files::IgnoreFileSizeSignal();
    CLI::App cli{"ZUV Stepper: a music game where a ball hops from tile to tile on the beat"};
    // Before the content's handler: --version needs no content.
    cli.set_version_flag("--version", zuv::Version::Line("zuvstepper"));
    AddContentOptions(cli);
    GameOptions& o = AddGameOptions(cli);
    bool windowed = false;
    std::string sceneName;
    cli.add_flag("--headless", o.headless, "Run without a window or audio device, on a fixed clock");
    cli.add_option("--dt", o.dt, "Headless frame length in seconds")->check(CLI::Range(1e-4, 0.25));
    cli.add_option("--frames", o.frames, "Quit after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", o.screenshot,
                   "Write frame --frames (default 1; with --input, the last) to this PNG file");
    cli.add_option("--label-report", o.labelReport,
                   "Headless: with --screenshot, write every label's contrast and size (JSON lines)");
    zuv::CommandLine::NotEmpty(
        cli.add_option("--data-dir", o.dataDir, "Folder for progress and downloaded songs"));
    auto* full = cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    cli.add_flag("--windowed", windowed, "Start in a window (the default)")->excludes(full);
    WindowFlags::AddTo(cli);
    cli.add_option("--scene", sceneName,
                   "Open this scene instead of the game (the render check, the menu alone)")
        ->check(CLI::IsMember({std::string(zuv::RenderCheckScene::kName), std::string(scene::kMenuSceneName),
                               std::string(scene::ShopCheckScene::kShopTab),
                               std::string(scene::ShopCheckScene::kSettingsTab),
                               std::string(scene::ShopCheckScene::kSettingsCredits)}));
    AdsOptions adsOptions;
    AddAdsOptions(cli, adsOptions);
    AddPlayMapCommand(cli);
#ifndef __EMSCRIPTEN__
    // The player's own songs and the designers' tools stay on the desktop: a page has no sound
    // files of its own to read, nor the libraries that analyse them.
    AddImportCommand(cli);
    AddLintMapCommand(cli);
    AddRecordCommand(cli);
#endif
    if (std::optional<int> done = zuv::CommandLine::Parse(cli, argc, argv)) return *done;

    o.software = WindowFlags::Shared().software;
    if (!sceneName.empty()) return RunScene(o, sceneName);
    // A script ends the session itself; the shot is then of its last frame.
    if (!o.screenshot.empty() && o.frames == 0 && o.input.empty()) o.frames = 1;
    return RunGame(o);
}
