// --content-dir, and the search for the game's content that every command needs before it starts.
#pragma once

namespace CLI {
class App;
}

// Adds --content-dir to the top level. The content is found while the command line is read, before
// any other option's handling reads a setting; when none is found the program says where it looked
// and ends with exit code 2.
void AddContentOptions(CLI::App& app);
