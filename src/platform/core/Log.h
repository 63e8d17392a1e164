// The developer log: one line per call, to stderr and to every listener (the headless trace, tests).
#pragma once

#include <functional>
#include <string_view>

namespace zuv {

class Log {
public:
    using Listener = std::function<void(std::string_view line)>;

    // Safe from any thread; listeners run on the calling thread, one line at a time.
    static void Line(std::string_view text);
    // To the listeners alone, never stderr: a moment the trace and the tests wait for that a player
    // who started the game from a terminal has no use for (the ball's "WIN").
    static void Quiet(std::string_view text);
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    // Tests that expect faults keep stderr quiet; listeners still hear every line.
    static void SetEcho(bool toStderr);
};

}  // namespace zuv
