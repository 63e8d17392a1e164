/*
 * Formats into a fixed stack buffer, where vsnprintf cuts longer text and still ends it with zero.
 */
#include "platform/core/Printf.h"

#include <cstdarg>
#include <cstdio>

namespace zuv {

std::string Printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace zuv
