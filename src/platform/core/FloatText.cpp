#include "platform/core/FloatText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace zuv {

char* FloatText::Shortest(char* first, char* last, float number) {
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(first, last, number);
    return ec == std::errc{} ? end : nullptr;
#else
    return ShortestByPrintf(first, last, number);
#endif
}

char* FloatText::ShortestByPrintf(char* first, char* last, float number) {
    // Nine significant digits always read back as the same float.
    char text[32];
    int length = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(number));
        if (std::strtof(text, nullptr) == number) break;
    }
    if (length <= 0 || length > last - first) return nullptr;
    for (int i = 0; i < length; ++i) first[i] = text[i];
    return first + length;
}

}  // namespace zuv
