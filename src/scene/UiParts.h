// Small builders for interface elements of the shop, settings and notice panels: placed
// rectangles, pictures, labels and buttons bound to a handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace scene::ui {

// Captions on the bright buttons (green, gold, orange) are dark: white on them does not read.
constexpr uint32_t kInk = 0x0B1030;

// An element of `size` whose centre sits `position` away from the centre of its parent's rectangle.
zuv::GameObject* Element(zuv::GameObject* parent, std::string name, zuv::Vector2 position, zuv::Vector2 size);
// An element with a picture (empty sprite: a plain rectangle) tinted by `color`.
zuv::Image* Picture(zuv::GameObject* parent, std::string name, zuv::Vector2 position, zuv::Vector2 size,
                    std::string sprite, zuv::Color color);
zuv::Text* Label(zuv::GameObject* parent, std::string name, zuv::Vector2 position, zuv::Vector2 size,
                 std::string_view text, int fontSize, zuv::Color color);
// A rounded button with a caption (in CaptionOn its colour); the object is named after its handler.
// Wide buttons take the "row" art, whose corners keep their shape at that width.
zuv::Button* TextButton(zuv::GameObject* parent, std::string name, zuv::Vector2 position, zuv::Vector2 size,
                        zuv::Color color, std::string_view caption, int fontSize,
                        std::function<void()> onClick, std::string sprite = "button");
// The caption colour that reads best on a button of this tint: white, or kInk on a bright one.
zuv::Color CaptionOn(zuv::Color tint);
// The popups' card: a rounded gradient with its light border.
zuv::Image* Card(zuv::GameObject* parent, std::string name, zuv::Vector2 position, zuv::Vector2 size);
// The popups' wide pill button (640 x 170) with a bold caption.
zuv::Button* PillButton(zuv::GameObject* parent, std::string name, zuv::Vector2 position, zuv::Color tint,
                        std::string_view caption, std::function<void()> onClick);
// A dimmed full-canvas backdrop that takes every press, so nothing under a popup can be hit.
zuv::Image* Backdrop(zuv::GameObject* parent, float alpha);
// The size of an element's rectangle: its own, or the whole canvas for an object without one.
zuv::Vector2 SizeOf(zuv::GameObject* object);

}  // namespace scene::ui
