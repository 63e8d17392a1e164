// `zuvstepper record`: the level recorder in a window (or headless with a key script).
//
//   zuvstepper record --song song_13.ogg --level 13 --speed 900 --out-dir levels/
//   zuvstepper record --level 12 --speed 900 --out-dir levels/ --keys export.jsonl --headless
//
// Space starts the song and the recording; Escape (or closing the window) keeps it as
// levels/level_13.template.json. K loads the recording of the next level for export, L writes its
// level map levels/Level_<id>.json.
//
// Exit code 0 when the session ends, 2 for a song, key script or folder that cannot be used or a
// recording or level map that could not be written (with a message saying why), 3 for an error
// in the --input script.
#pragma once

namespace CLI {
class App;
}

// Adds the sub-command; when chosen it runs inside parsing and ends the parse with its exit code.
void AddRecordCommand(CLI::App& app);
