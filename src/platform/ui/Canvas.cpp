#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/ui/EventSystem.h"

namespace zuv {
namespace {

std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

const std::vector<Canvas*>& Canvas::all() {
    return Canvases();
}

void Canvas::OnEnable() {
    Canvases().push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Canvases(), this);
}

void Canvas::Update() {
    // Pointer handling runs once per frame, whichever canvas ticks first.
    for (Canvas* canvas : Canvases()) {
        if (!canvas->enabled) continue;
        if (canvas == this) EventSystem::Process();
        return;
    }
}

}  // namespace zuv
