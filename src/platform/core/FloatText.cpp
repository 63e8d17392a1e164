#include "platform/core/FloatText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zuv {

char* FloatText::Shortest(char* first, char* last, float number) {
#if defined(__cpp_lib_to_chars)
    auto [end, ec] = std::to_chars(first, last, number);
    return ec == std::errc{} ? end : nullptr;
#else
    return ShortestByPrintf(first, last, number);
#endif
}

// As std::to_chars does it: the fewest significant digits that read back as the same float, written
// in fixed notation unless scientific notation is shorter; a whole number in fixed notation keeps
// its exact digits, as long as the rounded ones.
char* FloatText::ShortestByPrintf(char* first, char* last, float number) {
    char text[64];
    int digits = 1;
    for (; digits < 9; ++digits) {  // nine always read back
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(number));
        if (std::strtof(text, nullptr) == number) break;
    }
    int length = std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(number));
    int exponent = std::atoi(std::strchr(text, 'e') + 1);
    int sign = number < 0 ? 1 : 0;
    int fraction = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
    int whole = exponent >= 0 ? exponent + 1 : 1;
    int fixedLength = sign + whole + (fraction > 0 ? 1 + fraction : 0);
    if (fixedLength <= length) {
        length = std::snprintf(text, sizeof text, "%.*f", fraction, static_cast<double>(number));
    }
    if (length <= 0 || length > last - first) return nullptr;
    for (int i = 0; i < length; ++i) first[i] = text[i];
    return first + length;
}

}  // namespace zuv
