// The game's version: set once, in project() of the top CMakeLists.txt, and printed by --version
// of the game and of each tool.
#pragma once

#include <string>
#include <string_view>

namespace zuv {

class Version {
public:
    static const char* Text();  // "1.0.0"
    // What --version prints: "zuvstepper 1.0.0".
    static std::string Line(std::string_view program);
};

}  // namespace zuv
