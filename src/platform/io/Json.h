// JSON values for the catalogue, level maps, settings and the recorder's export, on nlohmann::json;
// objects keep their members in the order they were written.
// Reads never throw: a missing field, or one of another type, reads as 0, 0.0, false or empty text.
// A value read out of a document (Get, GetArray, At) shares the document instead of copying its
// subtree; writing to a shared value copies it first, so every Json still behaves as a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace zuv {

class Json {
public:
    Json();  // null
    // Deeper nesting than any file of ours needs is refused while parsing, before it can exhaust
    // the stack of a reader.
    static constexpr int maxDepth = 64;
    // Malformed text gives an error naming the byte where parsing stopped.
    static Result<Json> Parse(std::string_view text);
    static Json Object();
    static Json Array();

    bool IsObject() const { return value().is_object(); }
    bool IsArray() const { return value().is_array(); }
    bool IsNumber() const { return value().is_number(); }
    bool IsString() const { return value().is_string(); }
    bool IsBool() const { return value().is_boolean(); }
    bool IsNull() const { return value().is_null(); }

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
    void Set(std::string_view key,
             float number);  // written as the shortest text that reads back the same float
    void Set(std::string_view key, double number);
    void Set(std::string_view key, bool flag);
    void Set(std::string_view key, const char* text);
    void Set(std::string_view key, std::string_view text);
    void Set(std::string_view key, Json child);
    void Push(Json element);
    // Layers `over` on this value: an object over an object replaces field by field, the same
    // again inside fields that are objects on both sides; anything else replaces the whole value.
    void Merge(const Json& over);
    static Json Int(int32_t number);
    static Json Float(float number);
    static Json String(std::string_view text);
    static Json Bool(bool flag);

    // Compact text by default; indent >= 0 pretty-prints.
    std::string Dump(int indent = -1) const;

private:
    using Node = nlohmann::ordered_json;
    explicit Json(Node owned);
    Json(std::shared_ptr<Node> doc, const Node* node) : doc(std::move(doc)), node(node) {}
    const Node& value() const { return *node; }
    Node& Mutable();  // this value alone, copied out of a shared document first
    Node Take();      // the value, moved out when nothing else shares it
    const Node* Field(std::string_view key) const;
    Node& Slot(std::string_view key);

    std::shared_ptr<Node> doc;  // the document this value lives in
    const Node* node;           // this value inside it
};

}  // namespace zuv
