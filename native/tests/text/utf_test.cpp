#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

TEST(Utf, RoundTripsAcrossAllThreeForms) {
    const std::u32string samples[] = {U"",       U"abc",       U"Vi\u1EC7t Nam", U"\u0111\u01B0\u1EE3c", U"\U0001F600x",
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
        {"\xC3", U"\uFFFD"},              // truncated sequence
        {"a\x80z", U"a\uFFFDz"},          // stray continuation byte
        {"\xC0\xAF/", U"\uFFFD/"},        // overlong slash
        {"\xED\xA0\x80", U"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},  // beyond U+10FFFF
        {"\xE1\xBB", U"\uFFFD"},          // cut before its last byte
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_u32(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(utf16_to_u32(std::u16string{0xDC00, u'a', 0xD800}), U"\uFFFDa\uFFFD");
}

TEST(Utf, OneCharacterEncodersAgreeWithTheStringConversions) {
    const char32_t samples[] = {U'a', U'\u00E9', U'\u0111', U'\u1EC7', U'\U0001F600', U'\U0010FFFF'};
    for (char32_t c : samples) {
        char bytes[4];
        const std::u32string one(1, c);
        EXPECT_EQ(std::string(bytes, encode_utf8(c, bytes)), u32_to_utf8(one));
        EXPECT_EQ(utf8_length(c), u32_to_utf8(one).size());
        char16_t units[2];
        EXPECT_EQ(std::u16string(units, encode_utf16(c, units)), u32_to_utf16(one));
        EXPECT_EQ(utf16_length(c), u32_to_utf16(one).size());
    }
    // Surrogates and values beyond U+10FFFF are no characters: each becomes U+FFFD.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        char bytes[4];
        EXPECT_EQ(std::string(bytes, encode_utf8(bad, bytes)), "\xEF\xBF\xBD");
        EXPECT_EQ(utf16_length(bad), 1U);
    }
    static_assert(utf8_length(U'\u1EC7') == 3 && utf16_length(U'\U0001F600') == 2);
}

TEST(Utf, CountsAndTrimsCharactersOfUtf8) {
    struct Case {
        std::string_view utf8;
        std::size_t scalar_values;
        std::size_t utf16_units;
        std::string_view without_last;
    };
    const Case cases[] = {
        {"", 0, 0, ""},
        {"ab", 2, 2, "a"},
        {"vi\xE1\xBB\x87t", 4, 4, "vi\xE1\xBB\x87"},  // việt
        {"vi\xE1\xBB\x87", 3, 3, "vi"},               // a three-byte last character goes whole
        {"x\xF0\x9F\x98\x80", 2, 3, "x"},             // one character, two UTF-16 units
        {"a\x80", 2, 2, ""},                          // a stray continuation byte goes with its lead
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count_scalar_values(c.utf8), c.scalar_values) << c.utf8;
        EXPECT_EQ(count_scalar_values(c.utf8), utf8_to_u32(c.utf8).size()) << c.utf8;
        EXPECT_EQ(utf16_length(c.utf8), c.utf16_units) << c.utf8;
        EXPECT_EQ(without_last_char(c.utf8), c.without_last) << c.utf8;
    }
}

// An error text shows a value it echoes only as far as a person reads it,
// cut between characters, whatever the value is.
TEST(Utf, ShortensAnEchoedValueBetweenCharacters) {
    const std::string ascii_48(48, 'a');
    const std::string viet_48 = [] {
        std::string text;
        for (int i = 0; i < 48; ++i) text += "\xE1\xBB\x87";  // ệ
        return text;
    }();
    const struct {
        std::string what;
        std::string value;
        std::string shown;
    } rows[] = {
        {"empty", "", ""},
        {"short", "telex", "telex"},
        {"exactly the limit", ascii_48, ascii_48},
        {"one past the limit", ascii_48 + "b", ascii_48 + "…"},
        {"a MiB", std::string(1 << 20, 'x'), std::string(48, 'x') + "…"},
        {"three-byte characters", viet_48 + "\xE1\xBB\x87", viet_48 + "…"},
        {"four-byte characters",
         [] {
             std::string text;
             for (int i = 0; i < 50; ++i) text += "\xF0\x9F\x98\x80";
             return text;
         }(),
         [] {
             std::string text;
             for (int i = 0; i < 48; ++i) text += "\xF0\x9F\x98\x80";
             return text + "…";
         }()},
        {"stray continuation bytes", std::string(1 << 20, '\x80'), std::string(4 * 48, '\x80') + "…"},
    };
    for (const auto& row : rows) EXPECT_EQ(shortened_for_echo(row.value), row.shown) << row.what;
    EXPECT_EQ(shortened_for_echo("vi\xE1\xBB\x87t", 3), "vi\xE1\xBB\x87…") << "a limit of its own";
}

// A text shortened for a log line keeps whole characters only.
TEST(Utf, CutsAtACharacterBoundaryWithinTheBound) {
    struct Case {
        std::string_view utf8;
        std::size_t max_bytes;
        std::string_view kept;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "abc"},  // short enough: whole
        {"abcd", 3, "abc"},
        {"Việt", 2, "Vi"},
        {"Việt", 3, "Vi"},  // "ệ" is three bytes: not split
        {"Việt", 4, "Vi"},
        {"Việt", 5, "Việ"},
        {"ệệ", 1, ""},
        {"ab\x80\x80"
         "c",
         3, "a"},  // stray continuation bytes go back to the lead before them
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cut_utf8_at_boundary(c.utf8, c.max_bytes), c.kept) << c.utf8 << " at " << c.max_bytes;
    }
}

// How much of a text is UTF-8: a file must be UTF-8 all through to be read as text.
TEST(Utf, FindsTheFirstByteThatIsNotUtf8) {
    struct Case {
        std::string_view text;
        std::size_t valid;
    };
    const Case cases[] = {
        {"", 0},
        {"Việt Nam", 10},
        {"\xEF\xBF\xBD ok", 6},  // U+FFFD written out is text
        {"caf\xE9", 3},          // a Windows-1252 byte
        {"ab\xC0\x80", 2},       // an overlong NUL
        {"a\xED\xA0\x80", 1},    // an encoded surrogate
        {"\xF0\x9F\x98", 0},     // cut short
        {"x\x80", 1},            // a lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_valid_up_to(c.text), c.valid) << c.text;
}

TEST(Utf, ValidUtf16PairsEverySurrogate) {
    EXPECT_TRUE(is_valid_utf16(u""));
    EXPECT_TRUE(is_valid_utf16(u"C:\\Temp\U0001F600"));
    EXPECT_FALSE(is_valid_utf16(std::u16string{u'a', 0xD800}));    // high surrogate at the end
    EXPECT_FALSE(is_valid_utf16(std::u16string{0xD800, u'a'}));    // high surrogate before a letter
    EXPECT_FALSE(is_valid_utf16(std::u16string{0xDC00, 0xD800}));  // pair in the wrong order
}

TEST(Chars, AsciiHelpersLeaveOtherLettersAlone) {
    struct Case {
        char32_t c;
        bool letter;
        bool digit;
        char32_t lower;
    };
    const Case cases[] = {
        {U'a', true, false, U'a'},
        {U'Z', true, false, U'z'},
        {U'7', false, true, U'7'},
        {U'@', false, false, U'@'},
        {U'[', false, false, U'['},
        {U'\u0110', false, false, U'\u0110'},
        {U'\uFF21', false, false, U'\uFF21'},  // fullwidth A is a letter, but not an ASCII one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_ascii_letter(c.c), c.letter) << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(is_ascii_digit(c.c), c.digit) << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(to_lower_ascii(c.c), c.lower) << static_cast<std::uint32_t>(c.c);
    }
    EXPECT_EQ(to_lower_ascii('Q'), 'q');
    EXPECT_EQ(to_upper_ascii('q'), 'Q');
    EXPECT_EQ(to_upper_ascii(U'\u0111'), U'\u0111');
    EXPECT_EQ(to_lower_ascii("KeePass.EXE \xC3\x89"), "keepass.exe \xC3\x89");
    EXPECT_TRUE(is_ascii("Tieengs Vieetj 123"));
    EXPECT_FALSE(is_ascii("Ti\xE1\xBA\xBFng"));
    EXPECT_TRUE(equal_ignoring_ascii_case("KeePass.exe", "keepass.EXE"));
    EXPECT_FALSE(equal_ignoring_ascii_case("keepass.exe", "keepass.ex"));
    EXPECT_FALSE(equal_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));  // É and é: only ASCII folds
    static_assert(is_ascii_letter(U'q') && !is_ascii_digit(U'q') && to_lower_ascii(U'Q') == U'q');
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

// Columns on a terminal: a precomposed Vietnamese letter is one, a
// combining tone mark none, a CJK character two.
TEST(Chars, DisplayWidths) {
    const std::pair<char32_t, int> CASES[] = {
        {U'a', 1},      {U'\u1EC7', 1} /* ệ */, {U'\u0111', 1} /* đ */, {U'\u01B0', 1} /* ư */,
        {U'\u0301', 0}, {U'\u0323', 0},         {U'\u200B', 0},         {U'\u4E2D', 2},
        {U'\n', 0},
    };
    for (const auto& [c, columns] : CASES) EXPECT_EQ(display_width(c), columns) << std::hex << std::uint32_t{c};
}

}  // namespace
}  // namespace quillon
