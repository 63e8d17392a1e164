/*
 * Turns JSON lines into a list of steps and plays them into the engine's input against game time.
 * Parse checks each line in full before anything runs, so playback deals with well-formed steps.
 * Start must come before the first BeforeInput: it registers the trace listener and sets the time
 * from which the first delay counts. From then on OnEvent marks the current step's awaited event
 * as seen, and BeforeInput, called once a frame, performs what is due and moves on. Both work on
 * the same `current`, `matched` and `readyAt`, and both stop once `error` or `quit` is set.
 */
#include "platform/app/InputScript.h"

#include <strings.h>

#include <cmath>
#include <sstream>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/io/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasTree.h"
#include "platform/ui/Letterbox.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"

namespace zuv {
namespace {

using Event = Trace::Event;

// [SECTION] Reading a script

struct KeyName {
    const char* name;
    Key key;
};

// Names are compared with their exact case, and two of them may give the same key, as Return and
// Enter do.
constexpr KeyName kNamedKeys[] = {
    {"Space", Key::Space},
    {"Return", Key::Return},
    {"Enter", Key::Return},
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"F11", Key::F11},
};

Error LineError(int line, const std::string& what) {
    return Error{"input script line " + std::to_string(line) + ": " + what};
}

bool IsNumber(const Event& doc, const char* field) {
    return doc.contains(field) && doc[field].is_number();
}

// The one thing a step does; the empty string when it is well formed.
std::string ReadAction(const Event& doc, InputScript::Step& step) {
    // Each test adds 0 or 1, so the sum is the number of actions named. A sum of 0 is allowed: the
    // step keeps Action::None and only waits.
    int actions = doc.contains("click") + doc.contains("pointer") + doc.contains("key") +
                  doc.contains("quit") + doc.contains("type") + doc.contains("drop");
    if (actions > 1) return "a step does one thing: click, pointer, key, type, drop or quit";
    for (const char* field : {"type", "drop"}) {
        if (!doc.contains(field)) continue;
        if (!doc[field].is_string() || doc[field].get<std::string>().empty())
            return std::string("\"") + field + "\" takes a text";
        step.action = std::string(field) == "type" ? InputScript::Action::Type : InputScript::Action::Drop;
        step.path = doc[field].get<std::string>();
    }
    if (doc.contains("click")) {
        if (!doc["click"].is_string() || doc["click"].get<std::string>().empty())
            return "\"click\" takes the end of a button's object path, e.g. \"ENDGAME/ButtonHome\"";
        step.action = InputScript::Action::Click;
        step.path = doc["click"].get<std::string>();
    } else if (doc.contains("pointer")) {
        // A value that is not a string becomes the empty string and so ends in the same error as
        // an unknown phase.
        std::string phase = doc["pointer"].is_string() ? doc["pointer"].get<std::string>() : "";
        if (phase == "down")
            step.action = InputScript::Action::PointerDown;
        else if (phase == "move")
            step.action = InputScript::Action::PointerMove;
        else if (phase == "up")
            step.action = InputScript::Action::PointerUp;
        else
            return "\"pointer\" is \"down\", \"move\" or \"up\"";
        if (!IsNumber(doc, "x") || !IsNumber(doc, "y"))
            return "a pointer step needs \"x\" and \"y\" in canvas units";
        step.at = {doc["x"].get<float>(), doc["y"].get<float>()};
        // Checked after the narrowing to float: 1e39 is finite as a JSON double but too large for
        // a float.
        if (!std::isfinite(step.at.x) || !std::isfinite(step.at.y)) return "\"x\" and \"y\" must be finite";
    } else if (doc.contains("key")) {
        std::string name = doc["key"].is_string() ? doc["key"].get<std::string>() : "";
        step.key = InputScript::KeyNamed(name);
        if (step.key == Key::None)
            return "unknown key \"" + name +
                   "\" (A-Z, 0-9, Space, Return, Escape, Backspace, Tab, arrows, F11)";
        step.action = InputScript::Action::Key;
    } else if (doc.contains("quit")) {
        // Compared as JSON values, so 1 or "true" is refused as well as false.
        if (doc["quit"] != true) return "\"quit\" takes true";
        step.action = InputScript::Action::Quit;
    }
    return {};
}

std::string ReadWait(const Event& doc, InputScript::Step& step) {
    // With neither field the step is still valid: its delay then counts from the end of the step
    // before it.
    if (doc.contains("t") && doc.contains("after"))
        return "a step waits for \"t\" or for \"after\", not both";
    if (doc.contains("t")) {
        if (!IsNumber(doc, "t") || !std::isfinite(doc["t"].get<double>()))
            return "\"t\" is a game time in seconds";
        step.waitsForTime = true;
        step.t = doc["t"].get<double>();
    }
    if (doc.contains("after")) {
        if (!doc["after"].is_object() || doc["after"].empty())
            return "\"after\" takes the fields of an event, e.g. {\"ev\":\"ready\",\"screen\":\"menu\"}";
        step.waitsForEvent = true;
        step.after = doc["after"];
    }
    if (doc.contains("delay")) {
        // IsNumber comes first because get<double>() throws on a value of another type, such as a
        // string. The negated >= also turns away NaN, which a plain < 0 would let through.
        if (!IsNumber(doc, "delay") || !(doc["delay"].get<double>() >= 0) ||
            !std::isfinite(doc["delay"].get<double>()))
            return "\"delay\" is a number of seconds, 0 or more";
        step.delay = doc["delay"].get<double>();
    }
    return {};
}

// Refusing unknown fields turns a misspelt "dealy" into an error, where it would otherwise be a
// step that silently runs too early.
std::string UnknownField(const Event& doc) {
    static const char* known[] = {"t", "after", "delay", "click", "pointer", "x",
                                  "y", "key",   "type",  "drop",  "quit"};
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok |= it.key() == k;
        if (!ok) return "unknown field \"" + it.key() + "\"";
    }
    return {};
}

// True when every field of `wanted` is in `event` with an equal value.
bool Carries(const Event& event, const Event& wanted) {
    // An empty `wanted` would match every event, which is why ReadWait refuses an empty "after".
    // Fields that only the event has are ignored.
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        auto found = event.find(it.key());
        if (found == event.end() || *found != it.value()) return false;
    }
    return true;
}

// [SECTION] Finding a button

std::string PathOf(const GameObject* object) {
    // Built from the object upwards, each ancestor put in front, so the root's name comes first.
    std::string path = object->name();
    for (const Transform* p = object->transform().parent(); p; p = p->parent())
        path = p->gameObject()->name() + "/" + path;
    return path;
}

// The object path ends with `suffix` on a boundary between names. Case is not compared: a script
// may name a button by its field (`BUTTONPLAY`) or by its handler (`ButtonPlay`).
bool EndsWithPath(const std::string& path, const std::string& suffix) {
    if (path.size() < suffix.size() ||
        strncasecmp(path.c_str() + path.size() - suffix.size(), suffix.c_str(), suffix.size()) != 0)
        return false;
    // For the path "MENU/ButtonPlay" the suffix "ButtonPlay" leaves index 15 - 10 - 1 = 4, which
    // is the slash, and matches. The suffix "Play" leaves index 10, a letter, and does not.
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

// The path's last name is the suffix's last, and the suffix's other names are ancestors of it in
// the same order, with any objects between them: "CREDIT/ButtonCreditHide" finds the close button
// inside the credits panel's card. Used only when no button's path ends with the suffix exactly.
bool NamesAlongPath(const std::string& path, const std::string& suffix) {
    // Both strings are read from their ends, one name at a time; `end` and `want` are the lengths
    // still unread. With "MENU/CREDIT/Card/Hide" and "CREDIT/Hide", Hide matches at once, then
    // Card is passed over and CREDIT matches, which uses up the suffix.
    size_t end = path.size();
    size_t want = suffix.size();
    bool last = true;
    while (want > 0) {
        size_t cut = suffix.rfind('/', want - 1);
        size_t from = cut == std::string::npos ? 0 : cut + 1;
        std::string name = suffix.substr(from, want - from);
        bool found = false;
        while (end > 0) {
            size_t slash = path.rfind('/', end - 1);
            size_t start = slash == std::string::npos ? 0 : slash + 1;
            bool same = end - start == name.size() &&
                        strncasecmp(path.c_str() + start, name.c_str(), name.size()) == 0;
            // Moves past this name whether it matched or not, so one name of the path never serves
            // two names of the suffix.
            end = slash == std::string::npos ? 0 : slash;
            if (same) {
                found = true;
                break;
            }
            if (last) return false;  // the button itself must carry the last name
            if (slash == std::string::npos) break;
        }
        if (!found) return false;
        last = false;
        if (cut == std::string::npos) break;
        want = cut;
    }
    return true;
}

// Every button in the scene whose path ends with `suffix`, active or not.
void FindAll(Transform* t, const std::string& suffix, std::vector<Button*>& out) {
    GameObject* o = t->gameObject();
    // Leaves out the whole subtree of a destroyed object, not just the object itself.
    if (o->isDestroyed()) return;
    // A path that ends with the suffix also names it along the way.
    if (Button* b = o->GetComponent<Button>(); b && NamesAlongPath(PathOf(o), suffix)) out.push_back(b);
    for (int i = 0; i < t->childCount(); ++i) FindAll(t->GetChild(i), suffix, out);
}

// A button in a row of a scroll list: scrolls the list so that the row's top is at the top of the
// list's view, as a player scrolls to what they want to press. False when no list holds it.
bool ScrollIntoView(GameObject* object) {
    // Climbs until the parent carries a ScrollList, so `row` ends as the list's direct child even
    // when the button sits deeper inside the row.
    for (Transform* row = &object->transform(); row->parent(); row = row->parent()) {
        auto* list = row->parent()->gameObject()->GetComponent<ScrollList>();
        if (!list) continue;
        list->Layout();
        float offset = 0;
        Transform& rows = *row->parent();
        // Adds up the rows before this one. With rows 100 and 80 high at scale 1 and a spacing of
        // 10, the third row is at 110 + 90 = 200. An inactive row, or one without a RectTransform,
        // adds neither height nor spacing.
        for (int i = 0; i < rows.childCount() && rows.GetChild(i) != row; ++i) {
            Transform& t = *rows.GetChild(i);
            auto* rect =
                t.gameObject()->activeSelf() ? t.gameObject()->GetComponent<RectTransform>() : nullptr;
            if (rect) offset += rect->size.y * t.localScale().y + list->spacing;
        }
        list->SetScroll(offset);
        return true;
    }
    return false;
}

// The mean of the four corners is the middle of the rectangle even when it is rotated.
Vector2 Centre(const UiNode& node) {
    Vector2 c[4];
    CanvasTree::Corners(node, c);
    return {(c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4};
}

}  // namespace

// [SECTION] Script

Key InputScript::KeyNamed(const std::string& name) {
    // The offset from A or 0 needs the letters and the digits to be contiguous and in order in
    // Key: "C" is Key::A + 2.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    for (const KeyName& k : kNamedKeys)
        if (name == k.name) return k.key;
    return Key::None;
}

Result<InputScript> InputScript::Parse(const std::string& text, int* badStep) {
    InputScript script;
    std::istringstream in(text);
    int line = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++line;
        if (raw.find_first_not_of(" \t\r") == std::string::npos) continue;
        // The last argument turns exceptions off: malformed text comes back as a discarded value,
        // tested below.
        Event doc = Event::parse(raw, nullptr, false);
        Step step;
        step.number = static_cast<int>(script.steps.size()) + 1;
        // Set before the checks, so that any error return below leaves the number of the step at
        // fault.
        if (badStep) *badStep = step.number;
        if (doc.is_discarded() || !doc.is_object()) return LineError(line, "not a JSON object");
        // All three checks run, in this order, before the loop looks at the first result, so each
        // must cope with a document that another one refuses. An unknown field is reported ahead
        // of the other errors.
        for (std::string why : {UnknownField(doc), ReadWait(doc, step), ReadAction(doc, step)})
            if (!why.empty()) return LineError(line, why);
        script.steps.push_back(std::move(step));
    }
    if (badStep) *badStep = 0;
    return script;
}

Result<InputScript> InputScript::Load(const std::string& path, int* badStep) {
    if (badStep) *badStep = 0;
    Result<std::string> text = Files::ReadText(path);
    if (!text) return text.error();
    return Parse(*text, badStep);
}

// The default member initialisers have run by now, so the assignment finds `listener` at 0 and
// removes nothing.
InputScript::InputScript(InputScript&& other) noexcept {
    *this = std::move(other);
}

// Drops this script's own listener before taking over the other's state; otherwise its id would be
// lost and it would go on calling OnEvent.
InputScript& InputScript::operator=(InputScript&& other) noexcept {
    if (this == &other) return *this;
    if (listener) Trace::RemoveListener(listener);
    steps = std::move(other.steps);
    current = other.current;
    matched = other.matched;
    readyAt = other.readyAt;
    listener = 0;
    if (other.listener) {  // the listener holds `this`: hand it over
        Trace::RemoveListener(other.listener);
        other.listener = 0;
        listener = Trace::AddListener([this](const Event& e) { OnEvent(e); });
    }
    releasePending = other.releasePending;
    releaseAt = other.releaseAt;
    keyPending = other.keyPending;
    heldKey = other.heldKey;
    quit = other.quit;
    error = other.error;
    return *this;
}

// The listener holds `this`, so it must not outlive the script.
InputScript::~InputScript() {
    if (listener) Trace::RemoveListener(listener);
}

void InputScript::Start() {
    // A second Start rewinds to the first step but keeps the one listener, so an event is not
    // heard twice.
    if (!listener) listener = Trace::AddListener([this](const Event& e) { OnEvent(e); });
    current = 0;
    matched = false;
    readyAt = Time::time();
}

// Only the first failure is reported. `error` is set before the event is emitted, so that OnEvent
// ignores the script's own report.
void InputScript::Fail(int step, const std::string& why) {
    if (error) return;
    error = true;
    Trace::Emit("script-error", {{"step", step}, {"why", why}});
}

void InputScript::OnEvent(const Event& event) {
    if (error || quit || current >= steps.size()) return;
    const Step& step = steps[current];
    // Once matched, later events are ignored, so a repeat cannot push `readyAt` back.
    if (!step.waitsForEvent || matched) return;
    if (event.value("ev", "") == "script-error" || !Carries(event, step.after)) return;
    matched = true;
    // The delay counts from the time written in the event, or from now when it has none.
    readyAt = event.value("t", Time::time());
    // A step that only waits is done at once, so that the next one hears the events that follow.
    if (step.action == Action::None && step.delay == 0) Advance();
}

bool InputScript::Due(const Step& step) const {
    // The small margin absorbs rounding in the summed frame times, which could otherwise make a
    // step one frame late.
    double now = Time::time() + 1e-9;
    if (step.waitsForEvent) return matched && now >= readyAt + step.delay;
    // Here the delay adds to the absolute time: "t" 12.5 with "delay" 1 is due at 13.5, whenever
    // the previous step ended.
    if (step.waitsForTime) return now >= step.t + step.delay;
    return now >= readyAt + step.delay;
}

// Clearing `matched` makes the next step wait for an event of its own.
void InputScript::Advance() {
    ++current;
    matched = false;
    readyAt = Time::time();
}

void InputScript::BeforeInput() {
    if (error || quit) return;
    // The second half of a click or a key press, one frame after the first. A frame carries at
    // most one action, and a click's release is one, so that no press or key is lost or merged.
    bool acted = false;
    if (releasePending) {
        Input::PointerUp(releaseAt);
        releasePending = false;
        acted = true;
    }
    // Unlike a click's release, this does not set `acted`, so the next action may share the frame
    // with the key's release.
    if (keyPending) {
        Input::KeyUp(heldKey);
        keyPending = false;
    }
    // Steps that only wait are passed in the same frame; the condition is tested afresh for each
    // new current step.
    while (current < steps.size() && !error && !quit && Due(steps[current])) {
        const Step& step = steps[current];
        // The step stays current and is tried again next frame. Two clicks due together take three
        // frames to the second press: press, release, press. Quit counts as an action too, so a
        // click just before it still gets its release.
        if (step.action != Action::None && acted) break;
        Perform(step);
        acted |= step.action != Action::None;
        // A failed step stays current, so finished() does not turn true because of it.
        if (!error) Advance();
    }
}

void InputScript::Perform(const Step& step) {
    // Converted when the step runs, not when it is parsed, so the letterbox of that moment
    // applies. Only the pointer cases use it.
    Vector2 screen = Letterbox::Current().CanvasToScreen(step.at);
    switch (step.action) {
        case Action::None:
            break;
        case Action::Click:
            Click(step);
            break;
        case Action::PointerDown:
            Input::PointerDown(screen);
            break;
        case Action::PointerMove:
            Input::PointerMove(screen);
            break;
        case Action::PointerUp:
            Input::PointerUp(screen);
            break;
        case Action::Key:
            Input::KeyDown(step.key);
            heldKey = step.key;
            keyPending = true;
            break;
        case Action::Type:
            Input::TextTyped(step.path);
            break;
        case Action::Drop:
            Input::FileDropped(step.path);
            break;
        case Action::Quit:
            quit = true;
            break;
    }
}

// Finds exactly one pressable button, makes sure a press at its centre would reach it, then
// presses. Each failure returns through Fail before any input is sent.
void InputScript::Click(const Step& step) {
    const std::string& path = step.path;
    std::vector<UiNode> nodes;
    CanvasTree::Build(nodes);
    std::vector<int> active;
    // The buttons that take presses whose path matches: ending with the path first, then naming it
    // along the way.
    auto collect = [&](bool (*matches)(const std::string&, const std::string&)) {
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
            const UiNode& n = nodes[static_cast<size_t>(i)];
            if (n.button && n.button->enabled && n.button->interactable && matches(PathOf(n.object), path))
                active.push_back(i);
        }
    };
    collect(EndsWithPath);
    // The looser match is tried only when the exact one finds nothing, so it cannot make an exact
    // name ambiguous.
    if (active.empty()) collect(NamesAlongPath);
    if (active.empty()) {
        // Searches the whole scene again, without the tests for enabled and interactable, only to
        // tell a button that cannot be pressed now from one that does not exist.
        std::vector<Button*> all;
        for (Transform* root : Engine::Get().roots()) FindAll(root, path, all);
        if (all.empty()) return Fail(step.number, "no button's path ends with \"" + path + "\"");
        return Fail(step.number, "the button " + PathOf(all.front()->gameObject()) + " is not active");
    }
    if (active.size() > 1) {
        std::string which;
        for (int i : active)
            which += (which.empty() ? "" : ", ") + PathOf(nodes[static_cast<size_t>(i)].object);
        return Fail(step.number, "\"" + path + "\" is ambiguous: " + which);
    }
    int index = active.front();
    GameObject* object = nodes[static_cast<size_t>(index)].object;
    // Scrolled out of sight in a list (a level further down): scroll to it first, then press.
    if (CanvasTree::HitTest(nodes, Centre(nodes[static_cast<size_t>(index)])) < 0 && ScrollIntoView(object)) {
        // Scrolling moves the nodes, so they are built again and the button is found by its
        // object, as its old index may no longer hold.
        CanvasTree::Build(nodes);
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i)
            if (nodes[static_cast<size_t>(i)].object == object) index = i;
    }
    const UiNode& target = nodes[static_cast<size_t>(index)];
    Vector2 centre = Centre(target);
    int hit = CanvasTree::HitTest(nodes, centre);
    // Compares the button that owns the hit node, not the node itself, with the target.
    int owner = CanvasTree::ButtonOf(nodes, hit);
    if (owner != index) {
        std::string what = hit < 0 ? "nothing that takes presses (outside its visible area?)"
                                   : PathOf(nodes[static_cast<size_t>(hit)].object);
        return Fail(step.number,
                    "the button " + PathOf(target.object) + " is covered at its centre by " + what);
    }
    Vector2 screen = Letterbox::Current().CanvasToScreen(centre);
    // Only the press is sent here. BeforeInput sends the release next frame at the saved point,
    // even if the button has moved by then.
    Input::PointerDown(screen);
    releasePending = true;
    releaseAt = screen;
}

}  // namespace zuv
