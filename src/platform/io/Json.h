// JSON values for the catalogue, level maps, settings and the recorder's export, on nlohmann::json;
// objects keep their members in the order they were written.
// Reads never throw: a missing field, or one of another type, reads as 0, 0.0, false or empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class Json {
public:
    Json() = default;  // null
    // Malformed text gives an error naming the byte where parsing stopped.
    static Result<Json> Parse(std::string_view text);
    static Json Object();
    static Json Array();

    bool IsObject() const { return value.is_object(); }
    bool IsArray() const { return value.is_array(); }
    bool IsNumber() const { return value.is_number(); }
    bool IsString() const { return value.is_string(); }
    bool IsBool() const { return value.is_boolean(); }
    bool IsNull() const { return value.is_null(); }

    // Fields of an object.
    bool Has(std::string_view key) const;
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool GetBool(std::string_view key) const;
    Json Get(std::string_view key) const;                    // null when missing
    std::vector<Json> GetArray(std::string_view key) const;  // empty when missing or not an array

    // Elements of an array (Size is 0 for anything else; At past the end is null).
    size_t Size() const;
    Json At(size_t index) const;

    // This value itself.
    int32_t AsInt() const;  // numbers truncated toward zero and clamped to the int32 range
    float AsFloat() const;
    std::string AsString() const;
    bool AsBool() const;

    // Writing: Set on an object replaces a field of that key; Push appends to an array.
    void Set(std::string_view key, int32_t number);
    void Set(std::string_view key, float number);  // written as the shortest text that reads back the same float
    void Set(std::string_view key, double number);
    void Set(std::string_view key, bool flag);
    void Set(std::string_view key, const char* text);
    void Set(std::string_view key, std::string_view text);
    void Set(std::string_view key, Json child);
    void Push(Json element);
    static Json Int(int32_t number);
    static Json Float(float number);
    static Json String(std::string_view text);
    static Json Bool(bool flag);

    // Compact text by default; indent >= 0 pretty-prints.
    std::string Dump(int indent = -1) const;

private:
    explicit Json(nlohmann::ordered_json value) : value(std::move(value)) {}
    const nlohmann::ordered_json* Field(std::string_view key) const;
    nlohmann::ordered_json& Slot(std::string_view key);

    nlohmann::ordered_json value;
};

}  // namespace zuv
