/*
 * Checks the rules by which `json::encode` and `json::decode` map C++ values to text, using two
 * small records and plain values. A record lists its members once, in a static `fields` function
 * that serves both directions. Decoding gives either a whole value or nothing, with lenient
 * members as the exception: an unreadable one keeps its default. Nesting depth is checked through
 * `json::parse` directly.
 */
#include "shared/protocol/json_record.h"

#include <gtest/gtest.h>

#include "shared/protocol/screen_mode.h"

namespace pavo::test {
namespace {

struct Inner {
    std::string name;

    static void fields(auto& self, auto& field) { field("name", self.name); }
    bool operator==(const Inner&) const = default;
};

struct Record {
    Inner inner;
    std::optional<bool> flag;
    std::map<std::string, std::vector<WallTime>> dates;
    std::uint16_t port = 9339;
    int old = 0;

    // `self` is deduced, so one list can serve a const record being written and a mutable one
    // being filled. The calls also set the order of the members in the text.
    static void fields(auto& self, auto& field) {
        field("inner", self.inner);
        field("flag", self.flag);
        field.lenient("dates", self.dates);
        field.lenient("port", self.port);
        field.readOnly("old", self.old);
    }
    bool operator==(const Record&) const = default;
};

template <class T>
void expectRefused(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) EXPECT_FALSE(json::decode<T>(text)) << text;
}

TEST(JsonRecord, IsWrittenCompactlyWithoutAbsentOrReadOnlyMembers) {
    Record record{.inner = {"a\"é"}, .dates = {{"x", {WallTime(Seconds(1.5))}}}, .old = 4};
    const std::string text = R"({"inner":{"name":"a\"é"},"dates":{"x":[1.5]},"port":9339})";
    EXPECT_EQ(json::encode(record), text);
    // `old` is read but not written, so the text cannot bring back its 4.
    record.old = 0;
    EXPECT_EQ(json::decode<Record>(text), record);
}

// 70000 does not fit 16 bits, so `port` keeps 9339. The text "2" among the dates discards the
// whole map, including the readable 1.
TEST(JsonRecord, IgnoresUnknownNullAndUnreadableLenientMembers) {
    EXPECT_EQ(json::decode<Record>(R"( { "new": [{}], "flag": null, "port": 70000, "old": 4,
                                         "dates": {"x": [1, "2"]}, "inner": {"name": "a"} } )"),
              (Record{.inner = {"a"}, .old = 4}));
}

// Member names are case-sensitive, `inner` is required, and an optional member that is not lenient
// still fails the record when its value has the wrong kind, as 1 does for `flag`.
TEST(JsonRecord, FailsAsAWhole) {
    expectRefused<Record>({"", "[]", "null", "{}", R"({"inner":null})", R"({"inner":{}})",
                           R"({"Inner":{"name":"a"}})", R"({"inner":{"name":"a"},"flag":1})",
                           R"({"inner":{"name":"a"}} x)", R"({"inner":{"name":"a"})"});
}

TEST(JsonRecord, TakesWholeNumbersOnlyWithinTheirFieldsRange) {
    EXPECT_EQ(json::decode<std::int64_t>("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(json::decode<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(json::decode<std::uint32_t>("4294967295"), UINT32_MAX);
    // What counts is the value, not the notation: 1.2e3 is the whole number 1200, while 7e4 below
    // is 70,000 and exceeds 65,535.
    EXPECT_EQ(json::decode<std::uint16_t>("1.2e3"), 1200);
    EXPECT_EQ(json::decode<double>("2"), 2.0);
    expectRefused<std::int64_t>(
        {"9223372036854775808", "-9223372036854775809", "1e19", "1.5", "1e999", "true", R"("1")"});
    expectRefused<std::uint16_t>({"65536", "-1", "-1.0", "7e4"});
    expectRefused<double>({"1e999", "NaN", "true"});
}

TEST(JsonRecord, TakesOnlyValidTexts) {
    EXPECT_EQ(json::decode<PavoScreenPosition>(R"("bottom")"), PavoScreenPosition::bottom);
    expectRefused<PavoScreenPosition>({R"("Bottom")", R"("")", "2"});
    expectRefused<std::string>({"\"\xFF\"", "\"\xC3\"", R"("\uD800")", "1"});
    expectRefused<std::vector<std::string>>({R"(["a",1])", R"(["a",null])", R"("a")"});
}

TEST(JsonRecord, IsRefusedUnparsedWhenNestedDeeperThanSixteenLevels) {
    const auto nested = [](int depth, std::string_view inside = "") {
        return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
    };
    EXPECT_TRUE(json::parse(nested(16)).is_array());
    EXPECT_TRUE(json::parse(nested(17)).is_discarded());
    EXPECT_TRUE(json::parse(std::string(1 << 20, '[')).is_discarded());
    // Brackets in a text are letters, and an escaped quotation mark does not end the text.
    EXPECT_TRUE(json::parse(nested(16, R"("[{\"[")")).is_array());
    EXPECT_TRUE(json::parse(nested(16, R"("\\\"[")")).is_array());
    // Here the two backslashes are one escaped backslash, so the next quotation mark does end the
    // text and the `[]` after it is a seventeenth level.
    EXPECT_TRUE(json::parse(nested(16, R"("\\",[])")).is_discarded());
    EXPECT_EQ(json::decode<std::vector<std::string>>(R"(["]]]]]]]]]]]]]]]]]]", "[[[["])"),
              (std::vector<std::string>{"]]]]]]]]]]]]]]]]]]", "[[[["}));
}

TEST(JsonRecord, CannotHoldANumberThatIsNotFiniteButMendsText) {
    EXPECT_FALSE(json::encode(std::vector<double>{1, NAN}));
    EXPECT_FALSE(json::encode(Record{.dates = {{"x", {WallTime(Seconds(INFINITY))}}}}));
    // Writing replaces a broken byte with U+FFFD, whereas reading refuses it.
    EXPECT_EQ(json::encode(Inner{"a\xFF"}), "{\"name\":\"a\uFFFD\"}");
}

}  // namespace
}  // namespace pavo::test
