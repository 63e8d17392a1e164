// printf-style text, for messages that put numbers into words (a map's findings, say).
#pragma once

#include <string>

namespace zuv {

// The text `format` makes of the arguments, cut at 511 bytes. The compiler checks the arguments
// against the format as it does printf's.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zuv
