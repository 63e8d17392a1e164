// `zuvstepper play-map`: plays one level map straight away, for designers and tests.
//
//   zuvstepper play-map --level 1 --autoplay --headless --trace run.jsonl
//   zuvstepper play-map --map my_level.json --speed 900 [--song my_song.ogg]
//
// The level goes through the game's own spawn and hand-over path. --autoplay plays it by moving the
// pointer like a player. The command ends when the run does: exit code 0 for a win, 1 for a miss,
// 2 for a level that could not be played or a song that cannot be (with a message saying why), 3
// for an error in the --input script (the same script format as the whole game's), 4 for a
// headless run that did not end in its time.
#pragma once

namespace CLI {
class App;
}

// Adds the sub-command to the command line. When it is chosen it runs inside parsing and ends
// the parse with its exit code (CommandLine::End), which CommandLine::Parse returns.
void AddPlayMapCommand(CLI::App& app);
