// A user-interface text label. With richText on, <color=...>...</color> mark-up colours parts of
// the text. Long text wraps at spaces, or with ellipsis on stays on one line, cut with "…". Setting the same
// text again costs nothing; the picture is rebuilt only on change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Tween.h"

namespace zuv {

enum class TextAlign : uint8_t { Left, Center, Right };

class Text : public Component, public AlphaTarget, public TextTarget {
public:
    Color color;
    int fontSize = 48;  // canvas units
    TextAlign alignment = TextAlign::Center;
    bool richText = true;
    bool bold = false;
    bool ellipsis = false;  // one line: a text too wide for its rectangle is cut and ends in "…"

    const std::string& text() const { return content; }
    const std::string& GetText() const override { return content; }
    void SetText(std::string_view value) override;
    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    uint32_t revision() const { return changes; }  // bumped on every change of the text

private:
    std::string content;
    uint32_t changes = 0;
};

}  // namespace zuv
