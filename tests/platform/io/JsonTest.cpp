/*
 * Checks how JSON text is read, changed and written back. Parse returns either a document or an
 * error with a byte position, and the getters never fail: a missing or mistyped field reads as
 * zero, false, empty or null. Values read out of a document can be changed without affecting it,
 * and what Dump writes must parse back to the same numbers. Nesting is limited while parsing, so
 * the later readers never meet a document that is too deep for them.
 */
#include "platform/io/Json.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

using zuv::Json;

// For text that should parse. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value, so a failure is recorded and the test goes on with a default Json.
Json Parsed(std::string_view text) {
    auto json = Json::Parse(text);
    EXPECT_TRUE(json) << text;
    return json ? *json : Json();
}

TEST(Json, NumbersReadAsInt32ByTruncationAndClamping) {
    // The fraction is cut off towards zero, so -3.9 gives -3 and -0.5 gives 0. Values outside the
    // int32 range stop at its ends and do not wrap: 4294967296 would wrap to 0 but reads as
    // INT32_MAX. Floats are held to their range too, so -1e300 becomes the lowest finite float.
    const struct {
        const char* value;
        int32_t asInt;
        float asFloat;
    } cases[] = {
        {"7", 7, 7.0f},
        {"3.9", 3, 3.9f},
        {"-3.9", -3, -3.9f},
        {"-0.5", 0, -0.5f},
        {"2147483647", INT32_MAX, 2147483647.0f},
        {"2147483648", INT32_MAX, 2147483648.0f},
        {"4294967296", INT32_MAX, 4294967296.0f},
        {"-2147483649", INT32_MIN, -2147483649.0f},
        {"1e12", INT32_MAX, 1e12f},
        {"-1e300", INT32_MIN, -3.4028234663852886e38f},
        {"18446744073709551615", INT32_MAX, 1.8446744e19f},
        {"\"5\"", 0, 0.0f},  // a number in a string is not a number
        {"true", 0, 0.0f},
        {"null", 0, 0.0f},
        {"[1]", 0, 0.0f},
    };
    for (const auto& c : cases) {
        Json record = Parsed(std::string("{\"type\": ") + c.value + "}");
        EXPECT_EQ(record.GetInt("type"), c.asInt) << c.value;
        EXPECT_FLOAT_EQ(record.GetFloat("type"), c.asFloat) << c.value;
        // The direct getter and the way through Get must agree.
        EXPECT_EQ(record.Get("type").AsInt(), c.asInt) << c.value;
    }
}

TEST(Json, MissingOrMistypedFieldsReadAsZeroFalseOrEmpty) {
    Json entry = Parsed(R"({"id": 3, "name": "Faded", "ishot": true, "speed": "fast", "singer": 12})");
    EXPECT_EQ(entry.GetInt("id"), 3);
    EXPECT_EQ(entry.GetString("name"), "Faded");
    EXPECT_TRUE(entry.GetBool("ishot"));
    EXPECT_TRUE(entry.Has("speed"));
    EXPECT_EQ(entry.GetInt("speed"), 0);
    // A number is not turned into text, just as text is not turned into a number above.
    EXPECT_EQ(entry.GetString("singer"), "");
    // Only a real true counts: the number 3 does not.
    EXPECT_FALSE(entry.GetBool("id"));
    EXPECT_FALSE(entry.Has("price"));
    EXPECT_EQ(entry.GetInt("price"), 0);
    EXPECT_EQ(entry.GetString("price"), "");
    EXPECT_FALSE(entry.GetBool("price"));
    EXPECT_TRUE(entry.GetArray("price").empty());
    EXPECT_TRUE(entry.Get("price").IsNull());
    // Reading fields of something that is not an object, or elements of a non-array, gives nothing.
    Json number = entry.Get("id");
    EXPECT_EQ(number.GetInt("id"), 0);
    EXPECT_EQ(number.Size(), 0u);
    EXPECT_TRUE(number.At(0).IsNull());
}

TEST(Json, ReadsALevelMap) {
    Json map = Parsed(R"({"ListNote": [
        {"type": 2, "pos": [-1.5, 10.25, 0], "numhide": 0, "ismove": 1},
        {"type": 1, "pos": [0.0, 20.75, 0.5], "numhide": 1, "ismove": 0}]})");
    auto notes = map.GetArray("ListNote");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].GetInt("type"), 2);
    EXPECT_EQ(notes[0].GetInt("ismove"), 1);
    Json pos = notes[1].Get("pos");
    ASSERT_TRUE(pos.IsArray());
    ASSERT_EQ(pos.Size(), 3u);
    EXPECT_FLOAT_EQ(pos.At(0).AsFloat(), 0.0f);
    // The same truncation applies to array elements: 20.75 reads as 20.
    EXPECT_EQ(pos.At(1).AsInt(), 20);
    EXPECT_FLOAT_EQ(pos.At(1).AsFloat(), 20.75f);
    EXPECT_FLOAT_EQ(pos.At(2).AsFloat(), 0.5f);
    // One past the last of three elements gives null, so a short position array needs no check of
    // its own.
    EXPECT_TRUE(pos.At(3).IsNull());
}

TEST(Json, MalformedTextIsAnErrorWithThePosition) {
    // Positions count from 1 and name the byte at which the text stops making sense. An unfinished
    // text of 8 bytes gives byte 9, just past its end. In the case with trailing text the answer
    // is 13 and not 11, because "tr" could still have begun the word true.
    const struct {
        const char* text;
        const char* position;
    } cases[] = {
        {"", "byte 1"},
        {"{\"ListNote\": [1, 2,]}", "byte 20"},
        {"{\"id\": 1", "byte 9"},
        {"{\"id\": 1} trailing", "byte 13"},
        {"{\"id\": NaN}", "byte 8"},
    };
    for (const auto& c : cases) {
        auto json = Json::Parse(c.text);
        ASSERT_FALSE(json) << c.text;
        EXPECT_NE(json.error().message.find(c.position), std::string::npos) << c.text << ": " << json.error().message;
    }
}

TEST(Json, WritesTheRecordersExportAndReadsItBack) {
    Json notes = Json::Array();
    for (int i = 0; i < 3; ++i) {
        Json record = Json::Object();
        record.Set("type", i + 1);
        Json pos = Json::Array();
        // Json::Float keeps the number a float for writing. Widened to a double, 12.3f would come
        // out as 12.300000190734863.
        pos.Push(Json::Float(0.1f * static_cast<float>(i)));
        pos.Push(Json::Float(12.3f + static_cast<float>(i)));
        pos.Push(Json::Float(0.0f));
        record.Set("pos", pos);
        record.Set("numhide", 0);
        record.Set("ismove", i == 1 ? 1 : 0);
        notes.Push(record);
    }
    Json map = Json::Object();
    map.Set("ListNote", Json::Array());
    map.Set("ListNote", notes);  // replaces the earlier entry
    std::string text = map.Dump();
    // Members in the order they were set; floats in their shortest form.
    EXPECT_TRUE(text.starts_with(R"({"ListNote":[{"type":1,"pos":[0.0,12.3,0.0],"numhide":0,"ismove":0},)")) << text;

    Json back = Parsed(text);
    auto records = back.GetArray("ListNote");
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].GetInt("type"), i + 1);
        Json pos = records[i].Get("pos");
        // Compared with EXPECT_EQ, not with a tolerance: the short form must still have enough
        // digits to give back the same float.
        EXPECT_EQ(pos.At(0).AsFloat(), 0.1f * static_cast<float>(i));  // exactly the float written
        EXPECT_EQ(pos.At(1).AsFloat(), 12.3f + static_cast<float>(i));
    }
    EXPECT_EQ(records[1].GetInt("ismove"), 1);
}

TEST(Json, WritesScalarsAndSurvivesBadText) {
    Json settings = Json::Object();
    settings.Set("name", "Level \"1\"");
    settings.Set("hot", true);
    settings.Set("ratio", 0.1f);
    settings.Set("wide", 0.25);
    // The length is given explicitly, as the two bytes are raw data. Each one is written as the
    // replacement character U+FFFD, which is the sequence ef bf bd in the expected text.
    settings.Set("bytes", std::string_view("\xff\xfe", 2));  // not UTF-8: written, not thrown
    EXPECT_EQ(settings.Dump(),
              "{\"name\":\"Level \\\"1\\\"\",\"hot\":true,\"ratio\":0.1,\"wide\":0.25,"
              "\"bytes\":\"\xef\xbf\xbd\xef\xbf\xbd\"}");
    // The argument is the indent per level, here two spaces, with each member on its own line.
    EXPECT_NE(settings.Dump(2).find("\n  \"hot\": true"), std::string::npos);
    EXPECT_EQ(Json::Float(std::numeric_limits<float>::infinity()).Dump(), "0.0");  // infinity has no JSON form
}

}  // namespace

namespace {

// A map or catalogue nested far deeper than any of ours is refused at parse time; at the limit
// it still reads. (Unlimited, 100,000 levels overflowed the stack of the readers.)
TEST(Json, NestingBeyondTheLimitIsRefusedWhileParsing) {
    // Puts depth arrays inside one object, so the text is depth + 1 levels deep.
    auto nested = [](int depth) {
        return "{\"ListNote\":" + std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']') + "}";
    };
    zuv::Result<zuv::Json> deep = zuv::Json::Parse(nested(100000));
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.error().message.find("nested deeper"), std::string::npos);
    // maxDepth - 1 arrays and the object around them make exactly maxDepth levels, the deepest
    // text that is accepted.
    EXPECT_TRUE(zuv::Json::Parse(nested(zuv::Json::maxDepth - 1)).ok());
}

// Reads share the document; writing to what was read changes neither the document nor other reads.
TEST(Json, ValuesReadOutOfADocumentStayValuesWhenWritten) {
    zuv::Json doc = *zuv::Json::Parse(R"({"a":{"n":1},"list":[{"n":2},{"n":3}]})");
    // Two reads of the same member. Writing 10 through the first must leave the second, and the
    // document, at 1.
    zuv::Json a = doc.Get("a");
    zuv::Json alsoA = doc.Get("a");
    a.Set("n", 10);
    std::vector<zuv::Json> list = doc.GetArray("list");
    // The elements of the returned vector are values as well: this one becomes 20 while the
    // document keeps 2.
    list[0].Set("n", 20);
    zuv::Json copy = doc;
    copy.Set("extra", true);
    EXPECT_EQ(a.GetInt("n"), 10);
    EXPECT_EQ(alsoA.GetInt("n"), 1);
    EXPECT_EQ(doc.Get("a").GetInt("n"), 1);
    // The document is an object, so reading it by index gives null.
    EXPECT_EQ(doc.At(0).IsNull(), true);
    EXPECT_EQ(doc.GetArray("list")[0].GetInt("n"), 2);
    EXPECT_FALSE(doc.Has("extra"));
    EXPECT_TRUE(copy.Has("extra"));
    zuv::Json out = zuv::Json::Object();
    out.Set("a", doc.Get("a"));
    // An array element can be placed under a key of another document, and it carries the original
    // 3, untouched by the writes above.
    out.Set("n", doc.GetArray("list")[1]);
    EXPECT_EQ(out.Dump(), R"({"a":{"n":1},"n":{"n":3}})");
}

}  // namespace
