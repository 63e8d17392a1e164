#include "platform/ui/EventSystem.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/ScrollList.h"

namespace zuv {
namespace {

struct PressState {
    std::vector<UiNode> nodes;
    ObjectRef<Button> armed;     // the button the press began on
    ObjectRef<ScrollList> list;  // the list the press began in
    float pressY = 0;
    float lastY = 0;
    bool dragging = false;
    bool overUI = false;
};

PressState& S() {
    static PressState state;
    return state;
}

Button* ButtonAt(int index) {
    int b = CanvasTree::ButtonOf(S().nodes, index);
    return b >= 0 ? S().nodes[static_cast<size_t>(b)].button : nullptr;
}

ScrollList* ListAt(int index) {
    int l = CanvasTree::ListOf(S().nodes, index);
    return l >= 0 ? S().nodes[static_cast<size_t>(l)].list : nullptr;
}

// The topmost list whose visible area holds the point (the wheel needs no element under it).
ScrollList* ListUnder(Vector2 p) {
    int hit = CanvasTree::HitTest(S().nodes, p);
    if (ScrollList* list = ListAt(hit)) return list;
    for (int i = static_cast<int>(S().nodes.size()) - 1; i >= 0; --i) {
        const UiNode& n = S().nodes[static_cast<size_t>(i)];
        if (n.list && CanvasTree::Contains(n, p)) return n.list;
    }
    return nullptr;
}

}  // namespace

void EventSystem::Process() {
    PressState& s = S();
    CanvasTree::Build(s.nodes);
    Vector2 p = Letterbox::Current().ScreenToCanvas(Input::mousePosition());
    int hit = CanvasTree::HitTest(s.nodes, p);
    s.overUI = hit >= 0;

    if (float wheel = Input::mouseScrollDelta(); wheel != 0)
        if (ScrollList* list = ListUnder(p)) list->ScrollBy(-wheel * list->wheelStep);

    if (Input::GetMouseButtonDown(0)) {
        s.armed = ButtonAt(hit);
        s.list = ListAt(hit);
        s.pressY = s.lastY = p.y;
        s.dragging = false;
    }
    if (ScrollList* list = s.list.get(); list && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0))) {
        if (!s.dragging && std::fabs(p.y - s.pressY) > kDragThreshold) {
            s.dragging = true;
            s.armed = nullptr;  // a drag is not a click
        }
        // The content follows the finger: moving up shows what lies further down the list.
        if (s.dragging) list->ScrollBy(p.y - s.lastY);
        s.lastY = p.y;
    }
    if (Input::GetMouseButtonUp(0)) {
        Button* armed = s.armed.get();
        s.armed = nullptr;
        s.list = nullptr;
        s.dragging = false;
        if (armed && ButtonAt(hit) == armed) armed->Click();
    }
}

bool EventSystem::IsPointerOverUI() {
    return S().overUI;
}

const std::vector<UiNode>& EventSystem::nodes() {
    return S().nodes;
}

}  // namespace zuv
