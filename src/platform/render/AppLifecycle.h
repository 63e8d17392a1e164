// Whether the game is away: the window minimised or hidden, or the app in the background. Any of
// them pauses; the game goes on only when none holds. Each change of the whole calls onChanged.
#pragma once

#include <functional>

namespace zuv {

class AppLifecycle {
public:
    void SetMinimised(bool value) { minimised = value, Refresh(); }
    void SetHidden(bool value) { hidden = value, Refresh(); }
    void SetBackground(bool value) { background = value, Refresh(); }
    bool paused() const { return isPaused; }

    std::function<void(bool paused)> onChanged;

private:
    void Refresh() {
        bool now = minimised || hidden || background;
        if (now == isPaused) return;
        isPaused = now;
        if (onChanged) onChanged(now);
    }
    bool minimised = false, hidden = false, background = false;
    bool isPaused = false;
};

}  // namespace zuv
