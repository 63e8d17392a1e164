// The shortest decimal text of a float that reads back as the same float: 0.1f is "0.1", not
// "0.100000001".
#pragma once

namespace zuv {

class FloatText {
public:
    // Writes into [first, last), without a terminator; returns the end, or nullptr when the text
    // does not fit. Finite numbers only.
    static char* Shortest(char* first, char* last, float number);
    // The same text through printf: for a standard library without a floating-point std::to_chars
    // (emscripten's libc++ 13).
    static char* ShortestByPrintf(char* first, char* last, float number);
};

}  // namespace zuv
