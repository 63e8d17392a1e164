/*
 * Stores the label's string and counts its changes; equal text returns early.
 */
#include "platform/ui/Text.h"

namespace zuv {

void Text::SetText(std::string_view value) {
    if (value == content) return;
    content.assign(value);
    ++changes;
}

}  // namespace zuv
