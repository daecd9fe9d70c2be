/*
 * Checks the UTF-8 text helpers on accented letters, emoji and broken bytes, and the format of
 * generated UUIDs.
 */
#include "platform/text.h"

#include <gmock/gmock.h>

#include "platform/random.h"

namespace pavo {
namespace {

TEST(Text, KnowsLettersAndSpacesBeyondAsciiAndSurvivesStrayBytes) {
    EXPECT_EQ(lowercased("ÉLodie's IPAD \xFF"), "élodie's ipad \xFF");
    EXPECT_EQ(uppercased("é"), "É");
    EXPECT_EQ(trimmed("\u00A0\t a b\r\n"), "a b");
    EXPECT_EQ(trimmed("  "), "");
    // é takes two bytes and the emoji four, so a limit of 5 would split the emoji and it is
    // dropped whole.
    EXPECT_EQ(truncated("é👍", 5), "é");
    EXPECT_EQ(truncated("é👍", 6), "é👍");
    EXPECT_TRUE(isValidUtf8("héllo 👍"));
    // C3 announces a two-byte character, but the text ends there.
    EXPECT_FALSE(isValidUtf8("h\xC3"));
}

TEST(Uuid, IsRandomAndUpperCase) {
    EXPECT_THAT(makeUuid(),
                testing::MatchesRegex(
                    "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
    EXPECT_NE(makeUuid(), makeUuid());
}

}  // namespace
}  // namespace pavo
