// `zuvstepper record`: the level recorder in a window (or headless with a key script).
//
//   zuvstepper record --song song_13.ogg --level 13 --speed 900 --out-dir levels/
//   zuvstepper record --level 12 --speed 900 --out-dir levels/ --keys export.jsonl --headless
//
// Space starts the song and the recording; Escape (or closing the window) keeps it as
// levels/level_13.template.json. K loads the recording of the next level for export, L writes its
// level map levels/Level_<id>.json.
#pragma once

namespace CLI {
class App;
}

// Adds the sub-command; when chosen it runs inside parsing and ends the parse with its exit code.
void AddRecordCommand(CLI::App& app);
