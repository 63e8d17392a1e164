// A scripted player: JSON lines run in order, driving the engine's input as a finger and a keyboard
// would. Each step waits, then does at most one thing:
//
//   {"t": 12.5, "click": "Level_3/ButtonPlay"}                 at game time 12.5 s
//   {"after": {"ev":"panel","name":"ENDGAME","open":true}, "delay": 1, "click": "ENDGAME/ButtonHome"}
//   {"pointer": "down", "x": 540, "y": 400}                     canvas units, y up from the bottom
//   {"key": "Space"}
//   {"type": "/music/song.flac"}                               text typed into the focused field
//   {"drop": "/music/song.flac"}                               a file dropped on the window
//   {"quit": true}
//
// "t" waits for a game time; "after" waits for the next trace event, emitted after the previous
// step was done, that carries all the given fields; "delay" waits a further number of seconds.
// A frame carries at most one action; a click or a key takes two frames (press, release).
// A click presses and releases the pointer on the centre of the one active button whose object
// path ends with the given names, as a finger would. A click on a missing, inactive, covered or
// ambiguous button is an error: the script writes {"ev":"script-error","step":N,"why":...} and
// stops (the caller ends the run with exit code 3).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/input/Input.h"
#include "platform/io/Trace.h"

namespace zuv {

class InputScript {
public:
    enum class Action { None, Click, PointerDown, PointerMove, PointerUp, Key, Type, Drop, Quit };

    struct Step {
        int number = 0;  // 1-based, in script order (blank lines are not steps)
        bool waitsForTime = false;
        double t = 0;  // game time to wait for
        bool waitsForEvent = false;
        Trace::Event after;  // fields the awaited event must carry
        double delay = 0;    // further wait, seconds
        Action action = Action::None;
        std::string path;  // click: the end of the button's object path; type, drop: the text
        Vector2 at;        // pointer: canvas units
        zuv::Key key = zuv::Key::None;
    };

    // An error names the line and what is wrong with it; `badStep` receives the number of the
    // step that is wrong (0 when the file cannot be read).
    static Result<InputScript> Parse(const std::string& text, int* badStep = nullptr);
    static Result<InputScript> Load(const std::string& path, int* badStep = nullptr);
    // The key a script names ("A", "7", "Space", "Escape", "F11", ...); Key::None if unknown.
    static zuv::Key KeyNamed(const std::string& name);

    InputScript() = default;
    InputScript(InputScript&& other) noexcept;
    InputScript& operator=(InputScript&& other) noexcept;
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;
    ~InputScript();

    // Starts listening to the trace; the first step begins now.
    void Start();
    // Call in step 1 of every frame, after the platform's own input: does the steps that are due
    // and delivers their pointer and keys for this frame.
    void BeforeInput();

    bool quitRequested() const { return quit; }
    bool failed() const { return error; }
    bool finished() const { return current >= steps.size() && !releasePending && !keyPending; }
    const std::vector<Step>& allSteps() const { return steps; }

    // Writes the script-error event and stops the script (also for errors found by the caller).
    void Fail(int step, const std::string& why);

private:
    void OnEvent(const Trace::Event& event);
    bool Due(const Step& step) const;
    void Perform(const Step& step);
    void Click(const Step& step);
    void Advance();

    std::vector<Step> steps;
    size_t current = 0;
    bool matched = false;  // the current step's awaited event has come
    double readyAt = 0;    // game time from which the current step's delay counts
    int listener = 0;
    bool releasePending = false;
    Vector2 releaseAt;
    bool keyPending = false;
    zuv::Key heldKey = zuv::Key::None;
    bool quit = false;
    bool error = false;
};

}  // namespace zuv
