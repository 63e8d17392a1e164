// `zuvstepper lint-map`: says whether a level map can be played, one line per finding.
//
//   zuvstepper lint-map build/content/LevelData/Level_3.json --speed 820
//   zuvstepper lint-map my_level.json --speed 900 --song my_song.ogg
//
// Exit code 0 for a clean map, 1 when it has only warnings, 2 when it cannot be played.
#pragma once

namespace CLI {
class App;
}

// Adds the sub-command; when chosen it runs inside parsing and ends the parse with its exit code.
void AddLintMapCommand(CLI::App& app);
