// Which points of a shaded sphere take its material's accent colour. The renderer shades every
// sphere alike; the patterns are the game's, set once before the first frame that draws one (the
// renderer keeps the pictures it made). None set: every sphere is plain.
#pragma once

namespace zuv {

// A point of the sphere's picture: x, y in -1..1 across it (y up), r2 = x² + y², and the
// latitude and longitude (radians) of the sphere's surface seen there.
struct SpherePoint {
    float x, y, r2;
    float latitude, longitude;
};

class SpherePattern {
public:
    using Accent = bool (*)(int pattern, const SpherePoint& point);

    static void Set(Accent accent);
    static Accent Get();
};

}  // namespace zuv
