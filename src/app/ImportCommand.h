// `zuvstepper import`: adds a song of the player's own, with a level laid to it, to "My songs".
//
//   zuvstepper import ~/music/track.flac --difficulty hard --data-dir ~/.zuv
//
// Progress goes to stderr; the last line on stdout names the new level, `imported: level ID
// "TITLE"`, which `play-map --level ID` (with the same --data-dir) plays. `--remove ID` deletes an
// imported song and its stored best stars. Exit code 0 on success, 2 when the song was refused or
// the id is not an imported song's (with a message saying why; nothing is added then).
#pragma once

namespace CLI {
class App;
}

void AddImportCommand(CLI::App& app);
