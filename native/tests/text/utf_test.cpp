#include <gtest/gtest.h>

#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

TEST(Utf, RoundTripsAcrossAllThreeForms) {
    const std::u32string samples[] = {U"", U"abc", U"Vi\u1EC7t Nam", U"\u0111\u01B0\u1EE3c", U"\U0001F600x",
                                      U"\u202F", U"\U0010FFFF"};
    for (const auto& s : samples) {
        EXPECT_EQ(utf8_to_u32(u32_to_utf8(s)), s);
        EXPECT_EQ(utf16_to_u32(u32_to_utf16(s)), s);
        EXPECT_EQ(utf8_to_utf16(u32_to_utf8(s)), u32_to_utf16(s));
    }
    EXPECT_EQ(u32_to_utf16(U"\U0001F600"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"\xC3", U"\uFFFD"},                     // truncated sequence
        {"a\x80z", U"a\uFFFDz"},                // stray continuation byte
        {"\xC0\xAF/", U"\uFFFD/"},              // overlong slash
        {"\xED\xA0\x80", U"\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},        // beyond U+10FFFF
        {"\xE1\xBB", U"\uFFFD"},                 // cut before its last byte
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_u32(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(utf16_to_u32(std::u16string{0xDC00, u'a', 0xD800}), U"\uFFFDa\uFFFD");
}

TEST(Chars, PropertiesAndCaseMappings) {
    EXPECT_TRUE(is_upper(U'\u0110'));
    EXPECT_TRUE(is_lower(U'\u1EF9'));
    EXPECT_TRUE(is_upper(U'\u0391'));  // Greek capital alpha
    EXPECT_FALSE(is_upper(U'1'));
    EXPECT_TRUE(is_alphabetic(U'\u01B0'));
    EXPECT_TRUE(is_alphabetic(U'\u4E2D'));
    EXPECT_FALSE(is_alphabetic(U'='));
    EXPECT_FALSE(is_alphabetic(U'\u0301'));  // a combining tone mark is no letter of its own
    EXPECT_TRUE(is_numeric(U'\u0663'));      // Arabic-Indic three
    EXPECT_TRUE(is_whitespace(U'\u3000'));
    EXPECT_TRUE(is_whitespace(U'\u202F'));
    EXPECT_FALSE(is_whitespace(U'\u200B'));  // zero width space is not White_Space
    EXPECT_EQ(to_lower(U'\u1EA0'), U'\u1EA1');
    EXPECT_EQ(to_upper(U'\u0111'), U'\u0110');
    EXPECT_EQ(to_lower(char32_t{0x110000}), char32_t{0x110000});
}

}  // namespace
}  // namespace quillon
