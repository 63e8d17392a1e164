// The whole game: the splash, the menu, runs, results, the shop, settings, downloads and
// advertisements, in a window or headless on a fixed clock, optionally driven by an input script.
//
//   zuvstepper                                              in a window
//   zuvstepper --headless --input SCRIPT --trace FILE [--autoplay] [--data-dir D] [--max-seconds S]
//
// Exit codes: 0 when the player (or a script's quit step) ends the game, 2 when it cannot start,
// 3 after a script error, 4 when --max-seconds of game time have passed.
#pragma once

namespace CLI {
class App;
}

struct GameOptions;

// Adds the whole game's options to the top level of the command line.
GameOptions& AddGameOptions(CLI::App& app);
// Runs the game with the options parsed; the process exit code.
int RunGame(const GameOptions& options);
