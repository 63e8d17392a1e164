// The whole game tells the player once when progress cannot be saved, and only then.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/GameRun.h"

using e2e::PlayGame;

namespace {

TEST(ProgressNotice, AStoreThatCannotOpenShowsTheNoticeOnceOnTheMenu) {
    struct Case {
        const char* what;
        bool dataIsAFile;  // the data folder is a file: no store can open
        int notices;
    } cases[] = {{"a store that cannot open", true, 1}, {"a healthy store", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zuv::test::TempDir scratch;
        std::string data = scratch.File("data");
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the game starts.
        if (c.dataIsAFile) std::ofstream(data) << "not a folder";
        // Each script line waits for its event. In the failing case the script hides the notice
        // half a second after the menu is ready, then quits one second after the panel closes,
        // which leaves time for an unwanted second opening to show up.
        const char* script = c.dataIsAFile ? R"({"after":{"ev":"panel","name":"NOTSAVED","open":true}}
{"after":{"ev":"ready","screen":"menu"},"delay":0.5,"click":"Button_NotSaved_Hide"}
{"after":{"ev":"panel","name":"NOTSAVED","open":false},"delay":1,"quit":true}
)"
                                           : R"({"after":{"ev":"ready","screen":"menu"},"delay":1,"quit":true}
)";
        auto run = PlayGame(scratch, data, script, "--max-seconds 30");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Both counts cover the whole run, so a notice that opened again after being hidden would
        // give 2 and fail.
        int opened = 0, noticed = 0;
        for (const auto& e : run.Events("panel"))
            if (e["name"] == "NOTSAVED" && e["open"] == true) ++opened;
        for (const auto& e : run.Events("notice"))
            if (e["text"] == "Progress cannot be saved") ++noticed;
        EXPECT_EQ(opened, c.notices);
        EXPECT_EQ(noticed, c.notices);
    }
}

}  // namespace
