// The progress notice says what happened: a damaged store first (with the place of its copy),
// then, once the player has closed it, why progress cannot be saved.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/Headless.h"
#include "platform/core/GameObject.h"
#include "platform/io/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "progress/DATA.h"
#include "scene/ShopPanels.h"
#include "shop/GAMEMANAGER.h"
#include "support/TestSupport.h"

namespace {

std::string TextOf(zuv::GameObject* panel, const char* path) {
    zuv::GameObject* o = panel->Find(path);
    zuv::Text* text = o ? o->GetComponent<zuv::Text>() : nullptr;
    return text ? text->text() : "(none)";
}

TEST(ProgressNoticeText, ADamagedStoreIsToldFirstThenWhyProgressIsNotSaved) {
    zuv::test::TempDir dir;
    zuv::Headless::Install();
    zuv::KeyValueStore::OpenAt(dir.File("progress.db"));  // a sound store: the disk is the trouble
    GAMEMANAGER* manager = zuv::GameObject::Create("GAMEMANAGER")->AddComponent<GAMEMANAGER>();
    zuv::GameObject* panel = scene::BuildNotSaved(zuv::GameObject::Create("Canvas"), manager);
    DATA::damageNotice = "The progress file was damaged. What could still be read of it was kept.\nThe damaged copy is kept as\n/data/progress.db.corrupt-1";
    DATA::progressUnsaved = true;
    zuv::Headless::Frame();
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(TextOf(panel, "Box/Title"), "Progress file was damaged");
    EXPECT_EQ(TextOf(panel, "Box/Message"), DATA::damageNotice);
    zuv::Headless::Frame();
    EXPECT_EQ(TextOf(panel, "Box/Title"), "Progress file was damaged");  // waits until it is closed

    manager->Button_NotSaved_Hide();
    zuv::Headless::Frame();
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(TextOf(panel, "Box/Title"), "Progress cannot be saved");
    EXPECT_EQ(TextOf(panel, "Box/Message"), DATA::UnsavedText());
    EXPECT_NE(DATA::UnsavedText().find("Free some space on the device."), std::string::npos);

    manager->Button_NotSaved_Hide();
    zuv::Headless::Frame();
    EXPECT_FALSE(panel->activeSelf());  // each is told once a session
    DATA::damageNotice.clear();
    DATA::progressUnsaved = false;
    zuv::Headless::Install();
}

}  // namespace
