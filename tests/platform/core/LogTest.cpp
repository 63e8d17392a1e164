/*
 * Checks who receives a log line: listeners get both Line and Quiet until they are removed, while
 * stderr gets only Line's text with a newline added.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Log, ListenersHearEveryLineUntilRemoved) {
    std::vector<std::string> heard;
    zuv::Log::SetEcho(false);
    int id = zuv::Log::AddListener([&](std::string_view line) { heard.emplace_back(line); });
    zuv::Log::Line("WIN");
    zuv::Log::RemoveListener(id);
    zuv::Log::Line("unheard");
    // The echo setting outlives this test, and the next one expects Line to reach stderr.
    zuv::Log::SetEcho(true);
    EXPECT_EQ(heard, std::vector<std::string>{"WIN"});
}

// A quiet line is for the listeners (the trace) alone: a player at a terminal never sees it.
TEST(Log, QuietLinesReachTheListenersButNotStderr) {
    std::vector<std::string> heard;
    int id = zuv::Log::AddListener([&](std::string_view line) { heard.emplace_back(line); });
    testing::internal::CaptureStderr();
    zuv::Log::Quiet("WIN");
    zuv::Log::Line("said");
    std::string console = testing::internal::GetCapturedStderr();
    // The listener holds a reference to the local vector, so it must go before the test returns.
    zuv::Log::RemoveListener(id);
    EXPECT_EQ(heard, (std::vector<std::string>{"WIN", "said"}));
    EXPECT_EQ(console, "said\n");
}
