// The interface hierarchies of every active canvas, flattened in drawing order: each element with
// its rectangle, its placement on the canvas and its clip. The renderer draws from it and the
// pointer handling hit-tests it, so both see the same layout.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace zuv {

class Button;
class GameObject;
class Image;
class ScrollList;
class SphereImage;
class Text;

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 Inverse() const;
    friend Affine2 operator*(const Affine2& m, const Affine2& n);  // n first, then m
    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 RotateScale(float degrees, Vector2 scale);
};

struct UiNode {
    GameObject* object = nullptr;
    int parent = -1;   // index of the parent's node; -1 for a canvas
    Affine2 toCanvas;  // local units to canvas units
    Rect rect;         // the element's rectangle in its local units
    Rect clip;         // canvas area it may draw in and be pressed in
    Image* image = nullptr;
    Text* text = nullptr;
    SphereImage* sphere = nullptr;
    Button* button = nullptr;
    ScrollList* list = nullptr;
};

class CanvasTree {
public:
    // Rebuilds `nodes` (storage reused) from every active canvas, lowest sortingOrder first.
    // Lays out scrolling lists on the way.
    static void Build(std::vector<UiNode>& nodes);

    // The topmost element under a canvas point that takes presses (an Image with raycastTarget,
    // or a Button), or -1.
    static int HitTest(const std::vector<UiNode>& nodes, Vector2 canvasPoint);
    static bool Contains(const UiNode& node, Vector2 canvasPoint);
    // The node itself or its nearest ancestor carrying a button / a list; -1 if none.
    static int ButtonOf(const std::vector<UiNode>& nodes, int index);
    static int ListOf(const std::vector<UiNode>& nodes, int index);
    // The element's four corners on the canvas: bottom left, bottom right, top right, top left.
    static void Corners(const UiNode& node, Vector2 out[4]);
};

}  // namespace zuv
