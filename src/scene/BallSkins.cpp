#include "scene/BallSkins.h"

using namespace zuv;

namespace scene {

// Each skin differs from every other in its colours, and neighbours in the shop differ in their
// pattern too, so the grid reads at a glance.
const std::vector<Material>& BallSkins() {
    static const std::vector<Material> skins = {
        {"Pearl", Color::RGB(0xF4F6FF), Color::RGB(0xBFD3FF), 0, 0.8f},
        {"Ember", Color::RGB(0xFF6B3D), Color::RGB(0xFFD23F), 1, 0.7f},
        {"Lagoon", Color::RGB(0x2EC4B6), Color::RGB(0xCBF3F0), 2, 0.7f},
        {"Volt", Color::RGB(0xC3FF3C), Color::RGB(0x1B1B3A), 3, 0.6f},
        {"Orchid", Color::RGB(0xB15CFF), Color::RGB(0xFFB3F6), 4, 0.7f},
        {"Cobalt", Color::RGB(0x1450C8), Color::RGB(0x9BE7FF), 1, 0.9f},
        {"Candy", Color::RGB(0xFF7AB6), Color::RGB(0xFFFFFF), 2, 0.6f},
        {"Gold", Color::RGB(0xFFC93C), Color::RGB(0xFF8C00), 3, 1.0f},
        {"Glacier", Color::RGB(0xA0E7FF), Color::RGB(0x3A86FF), 4, 0.8f},
        {"Onyx", Color::RGB(0x1A1A1A), Color::RGB(0xFF3CF2), 1, 1.0f},
        {"Racer", Color::RGB(0xFAFAFA), Color::RGB(0xE63946), 5, 0.7f},
        {"Nebula", Color::RGB(0x3C096C), Color::RGB(0x4CC9F0), 6, 0.9f},
    };
    return skins;
}

}  // namespace scene
