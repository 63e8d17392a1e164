// The game's trace: JSON lines of what a tester needs, one event a line, each with the game time
// "t". Off unless a file is opened (the command line's --trace); listeners (scripted runs, tests)
// hear every event whether or not a file is open.
#pragma once

#include <functional>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/io/TraceField.h"

namespace zuv {

class Trace {
public:
    // What listeners hear: the whole event as JSON (include <nlohmann/json.hpp> to read it).
    using Event = nlohmann::ordered_json;
    using Listener = std::function<void(const Event& event)>;
    // Fields gathered before the event is written, when some are there only at times.
    using Fields = std::vector<TraceField>;

    // False when the file cannot be written; an empty path closes the file and succeeds, "-" writes
    // to standard output.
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
    static void Emit(const std::string& ev, std::initializer_list<TraceField> fields = {});
    static void Emit(const std::string& ev, const Fields& fields);
    // The fields as a JSON object already (a recorded event played back).
    static void Emit(const std::string& ev, const Event& fields);

    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace zuv
