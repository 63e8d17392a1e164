/*
 * Builds interface elements in layers. Element makes the object, its rectangle and its place under
 * the parent; Picture and Label each add one visible component to such an object. The two button
 * builders put a Button on the picture's own object and the caption on a child, with the caption's
 * colour chosen by CaptionOn from the contrast with the tint.
 */
#include "scene/UiParts.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/Letterbox.h"

using namespace zuv;

namespace scene::ui {
namespace {

// WCAG's relative luminance of a colour.
float Luminance(Color c) {
    // Undoes the sRGB curve, because the weights below hold for linear light only. Channels are
    // expected from 0 to 1, and alpha plays no part.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float Contrast(Color a, Color b) {
    float la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. White against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

}  // namespace

Color CaptionOn(Color tint) {
    Color ink = Color::RGB(kInk);
    // White wins a tie. On the blue 0x2563D9 white reaches about 5.4 and the ink 3.4, so the
    // caption is white; on the orange 0xFF8C00 it is about 2.3 against 8.0, so it is the ink.
    return Contrast(tint, Color{}) >= Contrast(tint, ink) ? Color{} : ink;
}

GameObject* Element(GameObject* parent, std::string name, Vector2 position, Vector2 size) {
    GameObject* o = GameObject::Create(std::move(name), parent);
    o->AddComponent<RectTransform>()->size = size;
    o->transform().SetLocalPosition({position.x, position.y, 0});
    return o;
}

Image* Picture(GameObject* parent, std::string name, Vector2 position, Vector2 size, std::string sprite,
               Color color) {
    auto* image = Element(parent, std::move(name), position, size)->AddComponent<Image>();
    image->sprite = std::move(sprite);
    image->color = color;
    return image;
}

Text* Label(GameObject* parent, std::string name, Vector2 position, Vector2 size, std::string_view text,
            int fontSize, Color color) {
    auto* label = Element(parent, std::move(name), position, size)->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    return label;
}

Button* TextButton(GameObject* parent, std::string name, Vector2 position, Vector2 size, Color color,
                   std::string_view caption, int fontSize, std::function<void()> onClick,
                   std::string sprite) {
    Image* face = Picture(parent, std::move(name), position, size, std::move(sprite), color);
    Text* text = Label(face->gameObject(), "Label", {0, 0}, size, caption, fontSize, CaptionOn(color));
    text->bold = true;
    // The Button sits on the named picture object, so switching off the returned button's
    // gameObject() hides face and caption together.
    auto* button = face->gameObject()->AddComponent<Button>();
    button->onClick = std::move(onClick);
    return button;
}

Image* Card(GameObject* parent, std::string name, Vector2 position, Vector2 size) {
    return Picture(parent, std::move(name), position, size, "panel_card", Color{});
}

Button* PillButton(GameObject* parent, std::string name, Vector2 position, Color tint,
                   std::string_view caption, std::function<void()> onClick) {
    constexpr Vector2 kSize{640, 170};
    Image* face = Picture(parent, std::move(name), position, kSize, "panel_button_pill", tint);
    // The pill's shadow lies under its lower edge: the caption sits a little above the middle.
    Text* text = Label(face->gameObject(), "Caption", {0, 6}, {580, 120}, caption, 64, CaptionOn(tint));
    text->bold = true;
    auto* button = face->gameObject()->AddComponent<Button>();
    button->onClick = std::move(onClick);
    return button;
}

Image* Backdrop(GameObject* parent, float alpha) {
    // Twice the canvas in both directions, so it still covers the whole canvas when the parent's
    // centre is up to half a canvas off.
    return Picture(parent, "Backdrop", {0, 0}, {Letterbox::kCanvasWidth * 2, Letterbox::kCanvasHeight * 2},
                   "", Color{0, 0, 0, alpha});
}

Vector2 SizeOf(GameObject* object) {
    // A null object is accepted too and gives the canvas size.
    if (auto* rect = object ? object->GetComponent<RectTransform>() : nullptr) return rect->size;
    return {Letterbox::kCanvasWidth, Letterbox::kCanvasHeight};
}

}  // namespace scene::ui
