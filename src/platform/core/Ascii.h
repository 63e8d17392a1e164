// Letter case in the ASCII texts of formats: mark-up tags, address schemes and host names.
#pragma once

#include <string_view>

namespace zuv {

class Ascii {
public:
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    static bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
};

}  // namespace zuv
