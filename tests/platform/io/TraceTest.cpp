/*
 * Drives Trace through its outlets, a file or standard output with one JSON object per line and
 * listeners in the process, and checks what each receives. The open output and the listeners
 * belong to the process, not to a test, so tests remove the listeners they add and close what they
 * open in this process. The last test depends on that: it expects tracing to be off when it
 * starts.
 */
#include "platform/io/Trace.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using zuv::Trace;

// A missing file gives an empty list, which the callers' size checks catch; a line cut short makes
// parse throw, which fails the test.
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
    // Removed before the last event, so the file gets three events and the listener two. The
    // lambda refers to the local vector and must not outlive it.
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

// A crash leaves the trace up to its last event: each line reaches the file as it is written.
TEST(Trace, AKilledProcessLeavesEveryEventItEmitted) {
    zuv::test::TempDir dir;
    std::string path = dir.File("run.jsonl");
    // The trace is opened only in the child, so the parent's own Trace stays closed.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit keeps the child from running the rest of the test program; its normal exit then
        // fails the parent's WIFSIGNALED check.
        if (!Trace::Open(path)) ::_exit(3);
        Trace::Emit("panel", {{"name", "ENDGAME"}, {"open", true}});
        // SIGKILL follows at once and runs no destructors or buffer flushes, so a line still held
        // in the process's memory would be lost.
        Trace::Emit("landing", {{"i", 3}});
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::vector<nlohmann::json> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["ev"], "landing");
}

// The fields written from braces come out byte for byte as the JSON library writes the same
// values: readers of the trace compare its lines.
TEST(Trace, FieldsOfEveryKindAreWrittenAsTheJsonOfTheirValue) {
    const std::string text = "a \"quoted\" name";
    // The values sit where a wrong conversion shows: -9000000000 does not fit 32 bits, ~0 would
    // print as -1 if signed, and 0.1f widened to double prints as 0.10000000149011612.
    struct Case {
        const char* what;
        zuv::TraceField field;
        nlohmann::ordered_json expected;
    } cases[] = {
        {"int", {"v", -7}, -7},
        {"int64", {"v", int64_t{-9000000000}}, int64_t{-9000000000}},
        {"uint64", {"v", ~uint64_t{0}}, ~uint64_t{0}},
        {"size", {"v", size_t{12}}, size_t{12}},
        {"float", {"v", 0.1f}, 0.1f},
        {"double", {"v", 1.0 / 3}, 1.0 / 3},
        {"whole double", {"v", 2.0}, 2.0},
        {"bool", {"v", false}, false},
        {"literal", {"v", "ENDGAME"}, "ENDGAME"},
        {"string", {"v", text}, text},
        {"ints", {"v", std::vector<int>{3, -1, 0}}, std::vector<int>{3, -1, 0}},
        {"no ints", {"v", std::vector<int>{}}, std::vector<int>{}},
    };
    std::vector<std::string> heard;
    int id = Trace::AddListener([&heard](const Trace::Event& e) { heard.push_back(e.dump()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        // The field stands between two others, so the separators on both sides are compared too.
        // Passing t keeps the current time out of the line.
        Trace::Emit("check", {{"first", 1}, c.field, {"t", 0.5}});
        // ordered_json keeps insertion order; plain json would sort the keys and put t before v.
        nlohmann::ordered_json expected = {{"ev", "check"}, {"first", 1}, {"v", c.expected}, {"t", 0.5}};
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], expected.dump());
    }
    // Gathered fields and a JSON object of them write the same line.
    heard.clear();
    Trace::Fields gathered{{"key", "KEY_STAR"}, {"value", 3}};
    gathered.push_back({"ok", false});
    Trace::Emit("store", gathered);
    Trace::Emit("store", nlohmann::ordered_json{{"key", "KEY_STAR"}, {"value", 3}, {"ok", false}});
    Trace::RemoveListener(id);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], heard[1]);
    // The search stops after "t": because neither call passes a time and its value is not known
    // here.
    EXPECT_NE(heard[0].find(R"("key":"KEY_STAR","value":3,"ok":false,"t":)"), std::string::npos) << heard[0];
}

// "-" is standard output (the browser's console), which closing the trace leaves open.
TEST(Trace, DashWritesTheEventsToStandardOutputAndLeavesItOpen) {
    // Capturing starts before the trace opens, so all that is written up to GetCapturedStdout
    // lands in one string.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Trace::Open("-"));
    EXPECT_TRUE(Trace::On());
    Trace::Emit("ready", {{"screen", "run"}, {"t", 2.0}});
    Trace::Emit("summary", {{"result", "win"}});
    EXPECT_TRUE(Trace::Close());
    EXPECT_FALSE(Trace::On());
    // This line would be missing from the capture if Close had closed standard output.
    std::cout << "after" << std::endl;
    std::istringstream out(testing::internal::GetCapturedStdout());

    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"ev":"ready","screen":"run","t":2.0})");
    // Only the result is checked, since this event was given no time of its own.
    EXPECT_EQ(nlohmann::json::parse(lines[1])["result"], "win");
    EXPECT_EQ(lines[2], "after");
    // The dash must not be taken as the name of a file in the working directory.
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST(Trace, IsOffWithoutFileOrListenerAndRefusesAnUnwritablePath) {
    EXPECT_FALSE(Trace::On());
    Trace::Emit("log", {{"text", "nobody hears this"}});
    EXPECT_FALSE(Trace::Open("/nonexistent-folder/run.jsonl"));
    EXPECT_FALSE(Trace::On());
}

}  // namespace
