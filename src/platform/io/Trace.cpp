#include "platform/io/Trace.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/core/Time.h"

namespace zuv {

namespace {

struct Sink {
    std::unique_ptr<std::ofstream> file;
    std::ostream* out = nullptr;  // the file, or standard output for "-"
    std::vector<std::pair<int, Trace::Listener>> listeners;
    int nextId = 1;
};

// Never destroyed: listeners held by objects with static lifetime (a command's script) remove
// themselves at exit, after function-local statics would already be gone.
Sink& sink() {
    static Sink* s = new Sink;
    return *s;
}

}  // namespace

bool Trace::Open(const std::string& path) {
    Close();
    if (path.empty()) return true;
    // "-" is standard output: in the browser that is the console, where a tester reads the events.
    if (path == "-") {
        sink().out = &std::cout;
        return true;
    }
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*file) return false;
    sink().file = std::move(file);
    sink().out = sink().file.get();
    return true;
}

bool Trace::Close() {
    Sink& s = sink();
    if (!s.out) return true;
    s.out->flush();
    bool ok = static_cast<bool>(*s.out);
    s.out = nullptr;
    s.file.reset();  // standard output stays open
    return ok;
}

void Trace::Flush() {
    if (sink().out) sink().out->flush();
}

bool Trace::On() {
    const Sink& s = sink();
    return s.out || !s.listeners.empty();
}

namespace {

Trace::Event ToJson(const TraceValue& v) {
    switch (v.kind) {
        case TraceValue::Kind::Bool:
            return v.integer != 0;
        case TraceValue::Kind::Int:
            return v.integer;
        case TraceValue::Kind::Unsigned:
            return v.natural;
        case TraceValue::Kind::Float:
            return v.real;
        case TraceValue::Kind::String:
            return v.text;
        case TraceValue::Kind::Ints:
            return v.ints;
    }
    return nullptr;
}

void Write(Trace::Event& event) {
    if (!event.contains("t")) event["t"] = Time::time();
    Sink& s = sink();
    // Flushed line by line: a crash leaves the trace up to its last event.
    if (s.out) *s.out << event.dump() << std::endl;
    // A listener may add or remove listeners (a script step that ends the run): walk a copy.
    std::vector<std::pair<int, Trace::Listener>> listeners = s.listeners;
    for (auto& [id, listener] : listeners) listener(event);
}

void EmitFields(const std::string& ev, const TraceField* fields, size_t count) {
    if (!Trace::On()) return;
    Trace::Event event = Trace::Event::object();
    event["ev"] = ev;
    for (size_t i = 0; i < count; ++i) event[fields[i].name] = ToJson(fields[i].value);
    Write(event);
}

}  // namespace

void Trace::Emit(const std::string& ev, std::initializer_list<TraceField> fields) {
    EmitFields(ev, fields.begin(), fields.size());
}

void Trace::Emit(const std::string& ev, const Fields& fields) {
    EmitFields(ev, fields.data(), fields.size());
}

void Trace::Emit(const std::string& ev, const Event& fields) {
    if (!On()) return;
    Event event = Event::object();
    event["ev"] = ev;
    for (auto it = fields.begin(); it != fields.end(); ++it) event[it.key()] = it.value();
    Write(event);
}

int Trace::AddListener(Listener listener) {
    Sink& s = sink();
    s.listeners.emplace_back(s.nextId, std::move(listener));
    return s.nextId++;
}

void Trace::RemoveListener(int id) {
    auto& listeners = sink().listeners;
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace zuv
