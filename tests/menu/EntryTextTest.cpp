// Every song name and singer of the catalogue the game ships fits its entry's label on one line;
// a longer one is cut with an ellipsis instead of running out of its box.
#include <gtest/gtest.h>

#include <string>

#include "menu/MenuFixture.h"
#include "platform/io/Resources.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/RectTransform.h"

using namespace zuv;
using menu_test::MenuFixture;

namespace {

struct Fit {
    bool inside = true;  // every glyph within the box, on one line
    int glyphs = 0;
};

Fit LayOut(const Text& label, GlyphAtlas& atlas) {
    Vector2 size = label.GetComponent<RectTransform>()->size;
    Rect box{-size.x / 2, -size.y / 2, size.x, size.y};
    TextLayout layout;
    layout.Update(label, box, 1.0f, atlas);
    Fit fit;
    fit.glyphs = static_cast<int>(layout.quads().size());
    for (const GlyphQuad& q : layout.quads())
        fit.inside = fit.inside && q.area.x >= box.x - 2 && q.area.xMax() <= box.xMax() + 2 &&
                     std::fabs(q.area.yMax() - layout.quads().front().area.yMax()) < 1;
    return fit;
}

int Letters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += c != ' ' && (c & 0xC0) != 0x80;
    return n;
}

TEST_F(MenuFixture, EveryNameAndSingerOfTheCatalogueFitsItsLabel) {
    Result<std::string> catalogue = Resources::LoadText("Level");
    ASSERT_TRUE(catalogue.ok());
    Start(*catalogue);
    ASSERT_EQ(menu().entries().size(), 12u);
    auto target = Offscreen::Create(270, 480);
    ASSERT_TRUE(target.ok()) << target.error().message;
    Renderer renderer((*target)->renderer());
    GlyphAtlas& atlas = renderer.glyphs();
    ASSERT_TRUE(atlas.ready());
    for (const auto& e : menu().entries()) {
        for (const Text* label : {e->NAMESONG.get(), e->SINGER.get()}) {
            SCOPED_TRACE(label->text());
            Fit fit = LayOut(*label, atlas);
            EXPECT_TRUE(fit.inside);
            EXPECT_EQ(fit.glyphs, Letters(label->text())) << "shown whole, not cut";
        }
    }
    // A name longer than any the game ships: cut, still inside.
    Text& name = *entry(1).NAMESONG;
    name.SetText("An Extremely Long Song Title That Goes On And On");
    Fit fit = LayOut(name, atlas);
    EXPECT_TRUE(fit.inside);
    EXPECT_LT(fit.glyphs, Letters(name.text()));
    EXPECT_GT(fit.glyphs, 8) << "still legible: most of the box is used";
}

}  // namespace
