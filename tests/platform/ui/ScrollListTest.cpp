#include "UiFixture.h"

#include "platform/ui/EventSystem.h"

using namespace zuv;
using Phase = Headless::Phase;

namespace {

// A list 600 units tall at the canvas centre (y 660..1260) with ten 100-unit rows, 20 apart.
struct ScrollListTest : test::UiFixture {
    ScrollList* list = nullptr;
    std::vector<GameObject*> rows;
    int clicks = 0;

    void SetUp() override {
        UiFixture::SetUp();
        GameObject* go = Element("List", canvas, {0, 0}, {800, 600});
        go->AddComponent<Image>();
        list = go->AddComponent<ScrollList>();
        list->spacing = 20;
        for (int i = 0; i < 10; ++i) rows.push_back(MakeButton(go, {0, 0}, {700, 100}, clicks)->gameObject());
        Headless::Frame();
    }
    float RowTop(int i) const {
        // Local to the list: its rows sit below its top edge at +300.
        return rows[static_cast<size_t>(i)]->transform().localPosition().y + 50;
    }
};

}  // namespace

TEST_F(ScrollListTest, LaysOutChildrenTopToBottom) {
    EXPECT_FLOAT_EQ(list->contentHeight(), 10 * 100 + 9 * 20);
    EXPECT_FLOAT_EQ(list->maxScroll(), 1180 - 600);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(RowTop(i), 300 - 120.0f * i) << i;
    // An inactive child leaves no gap.
    rows[1]->SetActive(false);
    Headless::Frame();
    EXPECT_FLOAT_EQ(RowTop(2), 300 - 120.0f);
}

TEST_F(ScrollListTest, DragScrollsWithinBoundsAndIsNotAClick) {
    Press(Phase::Down, {540, 900});
    Press(Phase::Move, {540, 1100});  // finger up by 200: the rows follow
    EXPECT_FLOAT_EQ(list->scrollPosition(), 200);
    EXPECT_FLOAT_EQ(RowTop(0), 500);
    Press(Phase::Move, {540, 2500});  // far past the end
    EXPECT_FLOAT_EQ(list->scrollPosition(), list->maxScroll());
    Press(Phase::Up, {540, 2500});
    EXPECT_EQ(clicks, 0);

    Press(Phase::Down, {540, 1000});
    Press(Phase::Move, {540, -2000});  // far past the start
    Press(Phase::Up, {540, -2000});
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollListTest, SmallMovesStillClickAndHiddenRowsTakeNoPress) {
    Press(Phase::Down, {540, 1200});  // row 0 spans y 1160..1260
    Press(Phase::Move, {540, 1210});
    Press(Phase::Up, {540, 1210});
    EXPECT_EQ(clicks, 1);
    // Row 6 lies below the list's bottom edge (y 440..540): clipped, so no press reaches it.
    Press(Phase::Down, {540, 500});
    Press(Phase::Up, {540, 500});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollListTest, WheelScrollsTheListUnderThePointer) {
    Press(Phase::Move, {540, 960});
    Input::Scroll(-2);  // two notches towards the user: further down the list
    EventSystem::Process();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 2 * list->wheelStep);
    Input::Scroll(100);
    EventSystem::Process();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
    // Away from the list the wheel does nothing.
    Press(Phase::Move, {540, 1800});
    Input::Scroll(-2);
    EventSystem::Process();
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
}

TEST_F(ScrollListTest, ShortContentDoesNotScroll) {
    for (size_t i = 3; i < rows.size(); ++i) GameObject::Destroy(rows[i]);
    Headless::Frame();
    Headless::Frame();
    EXPECT_FLOAT_EQ(list->maxScroll(), 0);
    list->ScrollBy(500);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 0);
}
