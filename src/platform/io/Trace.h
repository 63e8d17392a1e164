// The game's trace: JSON lines of what a tester needs, one event a line, each with the game time
// "t". Off unless a file is opened (the command line's --trace); listeners (scripted runs, tests)
// hear every event whether or not a file is open.
#pragma once

#include <functional>
#include <string>
#include <nlohmann/json.hpp>

namespace zuv {

class Trace {
public:
    using Event = nlohmann::ordered_json;
    using Listener = std::function<void(const Event& event)>;

    // False when the file cannot be written; an empty path closes the file and succeeds.
    static bool Open(const std::string& path);
    // Flushes and closes the file; false when a write failed on the way.
    static bool Close();
    // Hands what was written so far to the file, so that a reader (a test watching a run) sees it;
    // the whole game does this once per frame.
    static void Flush();

    // Cheap test before building an event: true when a file or a listener would hear it.
    static bool On();
    // Writes {"ev": ev, ...fields, "t": game time} unless the event already carries "t".
    // Main thread only, like every other game call.
    static void Emit(const std::string& ev, Event fields = Event::object());

    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace zuv
