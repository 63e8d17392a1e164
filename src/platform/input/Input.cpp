/*
 * Keeps one shared record of pointer, keys, typed text, dropped files and screen size, which event
 * calls write and game code polls. BeginFrame wipes the one-frame parts, so it has to run before a
 * frame's events are fed in; called after them, it would erase presses nobody has read yet.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <string>

namespace zuv {
namespace {

struct InputState {
    bool down = false, held = false, up = false;
    Vector2 position;
    float scroll = 0;
    std::array<bool, static_cast<size_t>(Key::Count)> keysDown{};
    std::array<bool, static_cast<size_t>(Key::Count)> keysHeld{};
    int screenWidth = 1080, screenHeight = 1920;
    std::string typed;
    std::deque<std::string> dropped;
};

// A path, a song title or a pasted line: more than this in one frame is cut off.
constexpr size_t kMaxTypedPerFrame = 4096;

InputState& S() {
    static InputState state;
    return state;
}

// A key outside the enum's range falls back to slot 0, so the array access stays in bounds but
// shares that slot's state.
size_t Index(Key key) {
    return static_cast<size_t>(key) < static_cast<size_t>(Key::Count) ? static_cast<size_t>(key) : 0;
}

}  // namespace

// The button number is ignored: every button reads the same single pointer state.
bool Input::GetMouseButtonDown(int) {
    return S().down;
}
bool Input::GetMouseButton(int) {
    return S().held;
}
bool Input::GetMouseButtonUp(int) {
    return S().up;
}
Vector2 Input::mousePosition() {
    return S().position;
}
bool Input::GetKeyDown(Key key) {
    return S().keysDown[Index(key)];
}
bool Input::GetKey(Key key) {
    return S().keysHeld[Index(key)];
}
float Input::mouseScrollDelta() {
    return S().scroll;
}
const std::string& Input::inputString() {
    return S().typed;
}

// Hands out the oldest drop first; on false, path is left untouched.
bool Input::TakeDroppedFile(std::string& path) {
    if (S().dropped.empty()) return false;
    path = std::move(S().dropped.front());
    S().dropped.pop_front();
    return true;
}

// Held flags, pointer position and queued drops carry over to the next frame.
void Input::BeginFrame() {
    S().down = S().up = false;
    S().scroll = 0;
    S().keysDown.fill(false);
    S().typed.clear();
}

void Input::PointerDown(Vector2 screen) {
    S().down = S().held = true;
    S().position = screen;
}

void Input::PointerMove(Vector2 screen) {
    S().position = screen;
}

// The down flag stays set, so a press and release within one frame report both edges, with held
// already false.
void Input::PointerUp(Vector2 screen) {
    S().up = true;
    S().held = false;
    S().position = screen;
}

void Input::Scroll(float notches) {
    S().scroll += notches;
}

void Input::KeyDown(Key key) {
    S().keysDown[Index(key)] = true;
    S().keysHeld[Index(key)] = true;
}

void Input::KeyUp(Key key) {
    S().keysHeld[Index(key)] = false;
}

void Input::TextTyped(std::string_view text) {
    std::string& typed = S().typed;
    // With 4000 bytes stored, 96 more fit; the min stops the unsigned subtraction from wrapping.
    typed.append(text.substr(0, kMaxTypedPerFrame - std::min(kMaxTypedPerFrame, typed.size())));
}

void Input::FileDropped(std::string path) {
    // A burst of files dropped at once queues at most a few; the player adds songs one by one.
    if (S().dropped.size() < 8) S().dropped.push_back(std::move(path));
}

void Input::Clear() {
    int w = S().screenWidth, h = S().screenHeight;
    S() = InputState{};  // a new start sees no drop or text meant for the one before
    S().screenWidth = w;
    S().screenHeight = h;
}

int Screen::width() {
    return S().screenWidth;
}
int Screen::height() {
    return S().screenHeight;
}
void Screen::SetSize(int width, int height) {
    S().screenWidth = width;
    S().screenHeight = height;
}

}  // namespace zuv
