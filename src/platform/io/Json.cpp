/*
 * Keeps a JSON value as a pair: a reference-counted nlohmann document and a pointer to one node
 * inside it. Key lookups share one helper that gives null when there is no such field, and the
 * typed getters turn that null into their defaults, clamping numbers that do not fit. Writers
 * first detach the value onto a document of its own, so changing a child read out of a parent
 * leaves the parent as it was until the child is put back with Set. Parsing turns nlohmann's
 * exceptions into error results.
 */
#include "platform/io/Json.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/FloatText.h"

namespace zuv {
namespace {

// Numbers beyond the int32 range are clamped to its ends rather than wrapped: a stray 3e9 in a
// level map reads as 2147483647, not as a negative number.
int32_t ClampToInt32(double number) {
    // Truncating first settles the fraction before the range test: -2.7 gives -2, and 2147483647.9
    // gives 2147483647. Casting a double outside the int32 range would be undefined.
    double truncated = std::trunc(number);
    if (truncated >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (truncated <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

int32_t ToInt(const nlohmann::ordered_json& v) {
    // Tested first because is_number_integer is also true for unsigned values:
    // 18446744073709551615 read as int64_t would wrap to -1 instead of clamping to 2147483647.
    if (v.is_number_unsigned()) {
        auto n = v.get<uint64_t>();
        return n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                   ? std::numeric_limits<int32_t>::max()
                   : static_cast<int32_t>(n);
    }
    if (v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(n);
    }
    if (v.is_number_float()) return ClampToInt32(v.get<double>());
    return 0;
}

// Doubles beyond the float range become the largest float, so the conversion stays defined.
float ToFloat(const nlohmann::ordered_json& v) {
    if (!v.is_number()) return 0.0f;
    double n = v.get<double>();
    constexpr double largest = std::numeric_limits<float>::max();
    if (n > largest) return std::numeric_limits<float>::max();
    if (n < -largest) return -std::numeric_limits<float>::max();
    return static_cast<float>(n);
}

// The double whose shortest text is the float's shortest text: 0.1f is written "0.1", not
// "0.10000000149011612", and reads back as the same float.
double FloatAsWritten(float number) {
    if (!std::isfinite(number)) return 0.0;  // JSON has no NaN or infinity
    char text[32];
    // One byte of the buffer is held back for the terminator that strtod needs.
    char* end = FloatText::Shortest(text, text + sizeof text - 1, number);
    // Without a text, the plain widened double is still the same float, just written with more
    // digits.
    if (!end) return number;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// Recursion as deep as the values: at most maxDepth for parsed documents.
void MergeNode(nlohmann::ordered_json& base, const nlohmann::ordered_json& over) {
    // Recursion goes on only while both sides are objects. A null in over therefore replaces the
    // base value with null; it does not delete the field.
    if (!base.is_object() || !over.is_object()) {
        base = over;
        return;
    }
    // With base {"a":{"x":1,"y":2}} and over {"a":{"y":3}}, the result is {"a":{"x":1,"y":3}}.
    // Keys new to base are appended after its own, in over's order.
    for (const auto& [key, value] : over.items()) {
        auto field = base.find(key);
        if (field == base.end())
            base[key] = value;
        else
            MergeNode(*field, value);
    }
}

}  // namespace

Json::Json() : Json(Node()) {}

// node is initialised from doc, so doc must stay declared before node in the class.
Json::Json(Node owned) : doc(std::make_shared<Node>(std::move(owned))), node(doc.get()) {}

Json::Node& Json::Mutable() {
    // A child of a larger document, or a root that another Json shares, is copied into a new
    // document. The copy is complete before the assignment lets go of the old document, which may
    // be the last hold on it. Afterwards node is the root and this value its sole owner.
    if (node != doc.get() || doc.use_count() > 1) *this = Json(Node(*node));
    return *doc;
}

Result<Json> Json::Parse(std::string_view text) {
    // Shares no base with nlohmann's exceptions, so the handlers for those cannot catch it and
    // report it as a syntax error.
    struct TooDeep {
        size_t depth;
    };
    // Runs as each object or array opens, so parsing stops at the first container that is too deep
    // instead of building the rest.
    auto limitDepth = [](int depth, Node::parse_event_t event, Node&) {
        if (depth > maxDepth &&
            (event == Node::parse_event_t::object_start || event == Node::parse_event_t::array_start))
            throw TooDeep{static_cast<size_t>(depth)};
        return true;
    };
    try {
        return Json(Node::parse(text, limitDepth));
    } catch (const TooDeep&) {
        return Error{"JSON nested deeper than " + std::to_string(maxDepth) + " levels"};
    } catch (const Node::parse_error& e) {
        // parse_error derives from Node::exception, so it has to be caught first for the byte
        // position to be reported.
        return Error{"JSON parse error at byte " + std::to_string(e.byte) + ": " + e.what()};
    } catch (const Node::exception& e) {
        // Reached by failures that are not syntax errors, such as a number too large for a double,
        // like 1e999.
        return Error{std::string("JSON parse error: ") + e.what()};
    }
}

Json Json::Object() {
    return Json(Node::object());
}
Json Json::Array() {
    return Json(Node::array());
}

// The pointer leads into the shared document and holds no reference to it; callers use it at once
// or pair it with doc.
const Json::Node* Json::Field(std::string_view key) const {
    if (!value().is_object()) return nullptr;
    auto it = value().find(key);
    return it == value().end() ? nullptr : &*it;
}

// A field that holds null counts as present, though Get returns a null value for it just as for a
// missing one.
bool Json::Has(std::string_view key) const {
    return Field(key) != nullptr;
}

int32_t Json::GetInt(std::string_view key) const {
    const nlohmann::ordered_json* f = Field(key);
    return f ? ToInt(*f) : 0;
}

float Json::GetFloat(std::string_view key) const {
    const nlohmann::ordered_json* f = Field(key);
    return f ? ToFloat(*f) : 0.0f;
}

std::string Json::GetString(std::string_view key) const {
    const nlohmann::ordered_json* f = Field(key);
    return f && f->is_string() ? f->get<std::string>() : std::string();
}

// Numbers are not converted: a field holding 1 reads as false.
bool Json::GetBool(std::string_view key) const {
    const nlohmann::ordered_json* f = Field(key);
    return f && f->is_boolean() && f->get<bool>();
}

Json Json::Get(std::string_view key) const {
    const Node* f = Field(key);
    return f ? Json(doc, f) : Json();
}

std::vector<Json> Json::GetArray(std::string_view key) const {
    std::vector<Json> elements;
    const nlohmann::ordered_json* f = Field(key);
    if (!f || !f->is_array()) return elements;
    elements.reserve(f->size());
    // Each element holds a reference to the whole document, so keeping one of them keeps the
    // entire document in memory.
    for (const auto& element : *f) elements.push_back(Json(doc, &element));
    return elements;
}

size_t Json::Size() const {
    return value().is_array() ? value().size() : 0;
}

Json Json::At(size_t index) const {
    // The bound must be checked here, since nlohmann's const operator[] does not check it and
    // reading past the end is undefined.
    if (!value().is_array() || index >= value().size()) return Json();
    return Json(doc, &value()[index]);
}

int32_t Json::AsInt() const {
    return ToInt(value());
}
float Json::AsFloat() const {
    return ToFloat(value());
}
std::string Json::AsString() const {
    return value().is_string() ? value().get<std::string>() : std::string();
}
bool Json::AsBool() const {
    return value().is_boolean() && value().get<bool>();
}

// A value that is not an object is discarded and becomes an empty one, so Set on an array loses
// its elements. An existing key keeps its place; a new one is added at the end as null for the
// caller to assign.
Json::Node& Json::Slot(std::string_view key) {
    Node& self = Mutable();
    if (!self.is_object()) self = Node::object();
    return self[std::string(key)];
}

void Json::Set(std::string_view key, int32_t number) {
    Slot(key) = number;
}
void Json::Set(std::string_view key, float number) {
    Slot(key) = FloatAsWritten(number);
}
void Json::Set(std::string_view key, double number) {
    // nlohmann would write NaN or infinity as null; storing 0.0 keeps the field a number.
    Slot(key) = std::isfinite(number) ? number : 0.0;
}
void Json::Set(std::string_view key, bool flag) {
    Slot(key) = flag;
}
// Without this overload a string literal would choose the bool one, because pointer to bool is a
// built-in conversion and beats the one to string_view. A null pointer is stored as empty text.
void Json::Set(std::string_view key, const char* text) {
    Slot(key) = std::string(text ? text : "");
}
void Json::Set(std::string_view key, std::string_view text) {
    Slot(key) = std::string(text);
}
void Json::Set(std::string_view key, Json child) {
    // child is this call's own copy. If the caller or this very document still shares its data,
    // Take copies the node, so setting a value into itself forms no cycle.
    Slot(key) = child.Take();
}

void Json::Push(Json element) {
    Node& self = Mutable();
    // Anything but an array, null included, is replaced by an empty array before the element is
    // added.
    if (!self.is_array()) self = Node::array();
    self.push_back(element.Take());
}

void Json::Merge(const Json& over) {
    // Merging a value over itself would change nothing, and Mutable could swap the node that over
    // refers to.
    if (&over == this) return;
    MergeNode(Mutable(), over.value());
}

Json::Node Json::Take() {
    // Moving empties the document, so it is done only for a root with a single owner. A child node
    // is copied, as its parent may still be read through other values.
    if (node == doc.get() && doc.use_count() == 1) return std::move(*doc);
    return *node;
}

Json Json::Int(int32_t number) {
    return Json(Node(number));
}
Json Json::Float(float number) {
    return Json(Node(FloatAsWritten(number)));
}
Json Json::String(std::string_view text) {
    return Json(Node(std::string(text)));
}
Json Json::Bool(bool flag) {
    return Json(Node(flag));
}

std::string Json::Dump(int indent) const {
    // Text that is not valid UTF-8 is written with replacement characters instead of throwing.
    return value().dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zuv
