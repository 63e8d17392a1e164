/*
 * Stacks the active children that have a RectTransform below one another, shifted by the scroll.
 * Layout measures the content, clamps the scroll and then places the rows; SetScroll and ShowChild
 * rely on it for both the limits and the movement. The measured heights are kept between calls, so
 * maxScroll reflects the last Layout.
 */
#include "platform/ui/ScrollList.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace zuv {

float ScrollList::maxScroll() const {
    return std::max(0.0f, content - viewHeight);
}

void ScrollList::SetScroll(float position) {
    float clamped = std::clamp(position, 0.0f, maxScroll());
    if (clamped == scroll) return;
    scroll = clamped;
    Layout();  // game code reading the rows' positions sees them moved at once
}

void ScrollList::ShowChild(const Transform& child) {
    // Brings the content and view heights up to date, since SetScroll clamps against them.
    Layout();
    float offset = 0;
    Transform& me = transform();
    for (int i = 0; i < me.childCount() && me.GetChild(i) != &child; ++i) {
        GameObject* row = me.GetChild(i)->gameObject();
        auto* rect = row->activeSelf() ? row->GetComponent<RectTransform>() : nullptr;
        if (rect) offset += rect->size.y * row->transform().localScale().y + spacing;
    }
    SetScroll(offset);
}

void ScrollList::Layout() {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    viewHeight = rect->size.y;
    // Edges are measured from the list's own pivot: a height of 400 with pivot 0.5 runs from -200
    // to 200.
    float bottom = -rect->pivot.y * rect->size.y;
    float top = bottom + rect->size.y;

    // Total height first, so that the scroll is clamped before anything moves.
    float total = paddingTop + paddingBottom;
    int placed = 0;
    Transform& me = transform();
    for (int i = 0; i < me.childCount(); ++i) {
        GameObject* child = me.GetChild(i)->gameObject();
        auto* childRect = child->activeSelf() ? child->GetComponent<RectTransform>() : nullptr;
        if (!childRect) continue;
        // Spacing goes only between rows: three rows of 100 with spacing 20 and no padding total
        // 340.
        total += childRect->size.y * child->transform().localScale().y + (placed++ > 0 ? spacing : 0);
    }
    content = total;
    scroll = std::clamp(scroll, 0.0f, maxScroll());

    float cursor = top - paddingTop + scroll;
    for (int i = 0; i < me.childCount(); ++i) {
        Transform& t = *me.GetChild(i);
        auto* childRect =
            t.gameObject()->activeSelf() ? t.gameObject()->GetComponent<RectTransform>() : nullptr;
        if (!childRect) continue;
        float height = childRect->size.y * t.localScale().y;
        float anchorY = bottom + childRect->anchor.y * rect->size.y;
        Vector3 p = t.localPosition();
        // A local position runs from the child's anchor point to its pivot, so both are allowed
        // for. In a 400 high list with all pivots and anchors at 0.5, a first row of 100 lands at
        // 200 - 50 - 0 = 150.
        p.y = cursor - (1.0f - childRect->pivot.y) * height - anchorY;
        t.SetLocalPosition(p);
        cursor -= height + spacing;
    }
}

}  // namespace zuv
