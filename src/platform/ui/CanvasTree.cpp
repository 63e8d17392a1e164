/*
 * Flattens the enabled canvases into one list of nodes in drawing order, parents before their
 * children, and answers pointer queries on that list. Build orders the canvases and Visit walks
 * down each hierarchy, deriving a node's transform and clip from its parent's. HitTest finds the
 * topmost node under a point, and ButtonOf and ListOf climb from there by parent index. Indices
 * belong to the list they came from and mean nothing after the next Build.
 */
#include "platform/ui/CanvasTree.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/SphereImage.h"
#include "platform/ui/Text.h"

namespace zuv {

// The product applies n first and m second, so a parent's transform goes on the left.
Affine2 operator*(const Affine2& m, const Affine2& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};  // a collapsed element contains nothing
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The move is undone after the turn and scale: for scale 2 and a move of 10, the inverse has
    // scale 0.5 and a move of -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::RotateScale(float degrees, Vector2 scale) {
    // Positive angles turn counter-clockwise on the canvas.
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    // Scales first, then turns: with 90 degrees and scale (2, 1), the point (1, 0) lands on (0,
    // 2).
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
}

namespace {

// Components of one object, found in a single pass.
void FindParts(GameObject* object, UiNode& node, RectTransform*& rect) {
    rect = nullptr;
    for (const auto& c : object->components()) {
        Component* p = c.get();
        // The first component of each kind wins; the node must come in with its part pointers
        // null.
        if (!rect) rect = dynamic_cast<RectTransform*>(p);
        if (!node.image) node.image = dynamic_cast<Image*>(p);
        if (!node.text) node.text = dynamic_cast<Text*>(p);
        if (!node.sphere) node.sphere = dynamic_cast<SphereImage*>(p);
        if (!node.button) node.button = dynamic_cast<Button*>(p);
        if (!node.list) node.list = dynamic_cast<ScrollList*>(p);
    }
}

// An upright box around the four corners, so a turned element gets a larger one: a 100 x 100
// square at 45 degrees gives about 141 x 141.
Rect BoundsOnCanvas(const UiNode& node) {
    Vector2 c[4];
    CanvasTree::Corners(node, c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void Visit(std::vector<UiNode>& nodes, Transform& t, int parent) {
    GameObject* object = t.gameObject();
    if (!object->activeInHierarchy()) return;
    const UiNode up = nodes[static_cast<size_t>(parent)];  // a copy: the list grows below
    UiNode node;
    node.object = object;
    node.parent = parent;
    RectTransform* rect = nullptr;
    FindParts(object, node, rect);

    // Without a rectangle an object fills its parent's, moved by its local position.
    Vector2 anchor = rect ? rect->anchor : Vector2{0.5f, 0.5f};
    Vector2 pivot = rect ? rect->pivot : Vector2{0.5f, 0.5f};
    Vector2 size = rect ? rect->size : Vector2{up.rect.width, up.rect.height};
    // In the parent's local space: in a parent rect of {-540, -960, 1080, 1920}, anchor (0.5, 1)
    // is the point (0, 960).
    Vector2 anchorPoint{up.rect.x + anchor.x * up.rect.width, up.rect.y + anchor.y * up.rect.height};
    Vector3 pos = t.localPosition();
    Vector3 scale = t.localScale();
    node.toCanvas = up.toCanvas * Affine2::Translate(anchorPoint + Vector2{pos.x, pos.y}) *
                    Affine2::RotateScale(t.localEulerAngles().z, {scale.x, scale.y});
    // The pivot is the local origin, so turning and scaling happen around it. Size 200 x 100 with
    // pivot (0, 0.5) gives {0, -50, 200, 100}.
    node.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    node.clip = up.clip;
    if (node.list) {
        // Laid out before the loop below reads the children, so positions set here count in this
        // same build.
        node.list->Layout();
        node.clip = Rect::Intersect(up.clip, BoundsOnCanvas(node));
    }
    int index = static_cast<int>(nodes.size());
    // Stored with the narrowed clip, which the children copy from their parent; it is reached by
    // index afterwards because growing the list can move the nodes.
    nodes.push_back(node);
    for (int i = 0; i < t.childCount(); ++i) Visit(nodes, *t.GetChild(i), index);
    // A list's own picture is not clipped by itself; only its children are.
    if (node.list) nodes[static_cast<size_t>(index)].clip = up.clip;
}

}  // namespace

void CanvasTree::Build(std::vector<UiNode>& nodes) {
    nodes.clear();
    static std::vector<Canvas*> order;
    // Sorting a copy leaves Canvas::all() in activation order, by which Canvas::Update picks the
    // canvas that handles the pointer.
    order.assign(Canvas::all().begin(), Canvas::all().end());
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer (a few canvases).
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && order[j - 1]->sortingOrder > order[j]->sortingOrder; --j)
            std::swap(order[j - 1], order[j]);
    const float w = Letterbox::kCanvasWidth, h = Letterbox::kCanvasHeight;
    for (Canvas* canvas : order) {
        if (!canvas->enabled) continue;
        UiNode root;
        root.object = canvas->gameObject();
        // The root's origin is the middle of the canvas, while clips are measured from its corner.
        root.toCanvas = Affine2::Translate({w * 0.5f, h * 0.5f});
        root.rect = {-w * 0.5f, -h * 0.5f, w, h};
        root.clip = {0, 0, w, h};
        RectTransform* ignored = nullptr;  // the canvas always covers the whole canvas
        FindParts(root.object, root, ignored);
        int index = static_cast<int>(nodes.size());
        nodes.push_back(root);
        Transform& t = root.object->transform();
        for (int i = 0; i < t.childCount(); ++i) Visit(nodes, *t.GetChild(i), index);
    }
}

// The clip is in canvas units and takes the point as it is; the rectangle is local, so the point
// is brought back through the inverse, which keeps the test exact for turned elements.
bool CanvasTree::Contains(const UiNode& node, Vector2 p) {
    if (!node.clip.Contains(p)) return false;
    return node.rect.Contains(node.toCanvas.Inverse().Apply(p));
}

int CanvasTree::HitTest(const std::vector<UiNode>& nodes, Vector2 p) {
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes[static_cast<size_t>(i)];
        // Text alone lets a press through to what lies beneath. An enabled button takes it even
        // when not interactable.
        bool takesPresses =
            (n.image && n.image->enabled && n.image->raycastTarget) || (n.button && n.button->enabled);
        if (takesPresses && Contains(n, p)) return i;
    }
    return -1;
}

// The node itself counts, so a press on a picture inside a button finds that button. An index of
// -1 gives -1, so HitTest's result can be passed straight in.
int CanvasTree::ButtonOf(const std::vector<UiNode>& nodes, int index) {
    for (; index >= 0; index = nodes[static_cast<size_t>(index)].parent)
        if (nodes[static_cast<size_t>(index)].button) return index;
    return -1;
}

int CanvasTree::ListOf(const std::vector<UiNode>& nodes, int index) {
    for (; index >= 0; index = nodes[static_cast<size_t>(index)].parent)
        if (nodes[static_cast<size_t>(index)].list) return index;
    return -1;
}

// Goes round the rectangle from (x, y) through (xMax, y), so neighbouring entries share an edge
// even when the element is turned.
void CanvasTree::Corners(const UiNode& node, Vector2 out[4]) {
    const Rect& r = node.rect;
    out[0] = node.toCanvas.Apply({r.x, r.y});
    out[1] = node.toCanvas.Apply({r.xMax(), r.y});
    out[2] = node.toCanvas.Apply({r.xMax(), r.yMax()});
    out[3] = node.toCanvas.Apply({r.x, r.yMax()});
}

}  // namespace zuv
