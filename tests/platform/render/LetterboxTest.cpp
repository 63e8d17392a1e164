/*
 * Checks how a 1080 x 1920 canvas is fitted into a window with its proportions kept, and how
 * points map between window pixels and canvas units in both directions.
 */
#include <gtest/gtest.h>

#include "platform/ui/Letterbox.h"

using namespace zuv;

TEST(Letterbox, MapsWindowPixelsToCanvasUnitsForThreeWindowShapes) {
    struct Case {
        int width, height;
        float scale, offsetX, offsetY;
    };
    // The scale is the smaller of width / 1080 and height / 1920, and each bar is half of what
    // remains. For 1920 x 1080 that is 0.5625, a canvas 607.5 pixels wide and side bars of 656.25.
    const Case cases[] = {
        {540, 960, 0.5f, 0, 0},                          // the desktop default: exact fit
        {1920, 1080, 0.5625f, (1920 - 607.5f) / 2, 0},   // landscape: bars left and right
        {1080, 2400, 1.0f, 0, 240},                      // a tall phone: bars top and bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Letterbox box = Letterbox::Fit(c.width, c.height);
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        EXPECT_FLOAT_EQ(box.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(box.offsetY, c.offsetY);
        // The canvas corners and centre land where the bars end.
        Vector2 bottomLeft = box.ScreenToCanvas({c.offsetX, c.offsetY});
        EXPECT_NEAR(bottomLeft.x, 0, 1e-3f);
        EXPECT_NEAR(bottomLeft.y, 0, 1e-3f);
        Vector2 centre = box.ScreenToCanvas({c.width / 2.0f, c.height / 2.0f});
        EXPECT_NEAR(centre.x, 540, 1e-3f);
        EXPECT_NEAR(centre.y, 960, 1e-3f);
        Vector2 topRight = box.CanvasToScreen({1080, 1920});
        EXPECT_NEAR(topRight.x, c.width - c.offsetX, 1e-3f);
        EXPECT_NEAR(topRight.y, c.height - c.offsetY, 1e-3f);
        Rect view = box.viewport();
        EXPECT_NEAR(view.width / view.height, 1080.0f / 1920.0f, 1e-5f);
    }
}

// A scale of 0 would make ScreenToCanvas divide by zero. The fallback is scale 1 with no
// horizontal offset, so x = 10 stays 10.
TEST(Letterbox, DegenerateScreenDoesNotDivideByZero) {
    Letterbox box = Letterbox::Fit(0, 0);
    EXPECT_FLOAT_EQ(box.scale, 1.0f);
    Vector2 p = box.ScreenToCanvas({10, 10});
    EXPECT_FLOAT_EQ(p.x, 10);
}
