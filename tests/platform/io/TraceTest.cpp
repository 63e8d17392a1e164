#include "platform/io/Trace.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

using zuv::Trace;

std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(Trace, EventsCarryTheirNameFieldsAndGameTimeToFileAndListeners) {
    zuv::test::TempDir dir;
    ASSERT_TRUE(Trace::Open(dir.File("run.jsonl")));
    std::vector<std::string> heard;
    int id = Trace::AddListener([&heard](const Trace::Event& e) { heard.push_back(e["ev"]); });
    Trace::Emit("panel", {{"name", "ENDGAME"}, {"open", true}});
    Trace::Emit("landing", {{"t", 1.5}, {"i", 3}});
    Trace::RemoveListener(id);
    Trace::Emit("summary");
    ASSERT_TRUE(Trace::Close());

    std::vector<nlohmann::json> lines = ReadLines(dir.File("run.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["ev"], "panel");
    EXPECT_EQ(lines[0]["name"], "ENDGAME");
    EXPECT_TRUE(lines[0].contains("t"));
    EXPECT_EQ(lines[1]["t"], 1.5);  // an event's own time is kept
    EXPECT_EQ(lines[2]["ev"], "summary");
    EXPECT_EQ(heard, (std::vector<std::string>{"panel", "landing"}));
}

TEST(Trace, IsOffWithoutFileOrListenerAndRefusesAnUnwritablePath) {
    EXPECT_FALSE(Trace::On());
    Trace::Emit("log", {{"text", "nobody hears this"}});
    EXPECT_FALSE(Trace::Open("/nonexistent-folder/run.jsonl"));
    EXPECT_FALSE(Trace::On());
}

}  // namespace
