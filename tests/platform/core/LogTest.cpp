/*
 * Logs one line while a listener is registered and another after its removal, expecting only the
 * first, with echo switched off meanwhile.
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
    zuv::Log::SetEcho(true);
    EXPECT_EQ(heard, std::vector<std::string>{"WIN"});
}
