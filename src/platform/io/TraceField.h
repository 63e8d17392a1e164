// One field of a trace event: a name and a value of the few kinds the game writes. Built from
// braces at the call, {"score", 12} or {"name", panel->name()}, without the JSON library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuv {

struct TraceValue {
    enum class Kind : uint8_t { Bool, Int, Unsigned, Float, String, Ints };

    // One constructor for each type the call sites pass, so that none is ambiguous; a narrower
    // integer is promoted to int. Unsigned integers stay unsigned and floats double, as written.
    TraceValue(bool v) : kind(Kind::Bool), integer(v) {}
    TraceValue(int v) : kind(Kind::Int), integer(v) {}
    TraceValue(long v) : kind(Kind::Int), integer(v) {}
    TraceValue(long long v) : kind(Kind::Int), integer(v) {}
    TraceValue(unsigned v) : kind(Kind::Unsigned), natural(v) {}
    TraceValue(unsigned long v) : kind(Kind::Unsigned), natural(v) {}
    TraceValue(unsigned long long v) : kind(Kind::Unsigned), natural(v) {}
    TraceValue(float v) : kind(Kind::Float), real(v) {}
    TraceValue(double v) : kind(Kind::Float), real(v) {}
    TraceValue(const char* v) : kind(Kind::String), text(v) {}
    TraceValue(std::string_view v) : kind(Kind::String), text(v) {}
    TraceValue(std::string v) : kind(Kind::String), text(std::move(v)) {}
    TraceValue(std::vector<int> v) : kind(Kind::Ints), ints(std::move(v)) {}

    Kind kind;
    int64_t integer = 0;    // Bool, Int
    uint64_t natural = 0;   // Unsigned
    double real = 0;        // Float
    std::string text;       // String
    std::vector<int> ints;  // Ints
};

struct TraceField {
    std::string name;
    TraceValue value;
};

}  // namespace zuv
