/*
 * Keeps one process-wide list of listeners and an echo switch behind a single mutex. Line and
 * Quiet hold that lock while the listeners run, in the order they were added, so a listener must
 * not call back into Log: the mutex is not recursive.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace zuv {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Line(std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // A string_view need not end in a zero byte, so the precision bounds the read.
    if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    for (auto& [id, listener] : s.listeners) listener(text);
}

void Log::Quiet(std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    for (auto& [id, listener] : s.listeners) listener(text);
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.emplace_back(s.nextId, std::move(listener));
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEcho(bool toStderr) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = toStderr;
}

}  // namespace zuv
