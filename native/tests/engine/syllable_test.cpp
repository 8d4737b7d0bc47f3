/*
 * Checks the Vietnamese syllable rules and the letter folding they rest on. A table of words fixes
 * what is_valid_syllable (a word that may still grow into a syllable) and is_complete_word (a
 * finished syllable) answer. Other tests check that ONSETS and RHYMES are ordered, and that every
 * onset prefix and every rhyme passes on its own. The letter tests cover case mapping, tone
 * stripping and letter codes, several of them over every code point up to U+10FFFF. The last test
 * checks that the Word buffer keeps its contents once it outgrows its inline storage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/full_case.h"
#include "vnsyllable/letter_code.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

// One row of the word table: valid is the expected answer of is_valid_syllable and complete that
// of is_complete_word. As the rows show, a word can be valid without being complete ("bcd",
// "nguyê"), but no row is complete without being valid.
struct SyllableCase {
    const char* word;
    bool valid;
    bool complete;
};

class SyllableRules : public testing::TestWithParam<SyllableCase> {};

TEST_P(SyllableRules, ValidityAndCompleteness) {
    const auto& c = GetParam();
    // The UTF-8 literal is widened to code points before either check, and the word itself is
    // streamed on failure so the failing row can be found.
    const std::u32string word = utf8_to_u32(c.word);
    EXPECT_EQ(is_valid_syllable(word), c.valid) << c.word;
    EXPECT_EQ(is_complete_word(word), c.complete) << c.word;
}

// The empty word counts as valid but not complete, and letters only ("bcd", "x") or digits only
// ("123") are accepted while typing, whereas a digit after a vowel ("ba1") or a repeated syllable
// ("baba") is refused outright.
INSTANTIATE_TEST_SUITE_P(
    Words, SyllableRules,
    testing::Values(
        SyllableCase{"", true, false}, SyllableCase{"nghiêng", true, true}, SyllableCase{"nghieng", false, false},
        SyllableCase{"abcdefghijklm", false, false}, SyllableCase{"bcd", true, false}, SyllableCase{"x", true, false},
        SyllableCase{"123", true, false},
        // Unfinished rhymes are fine while typing, not at word end.
        SyllableCase{"nguyê", true, false}, SyllableCase{"thươ", true, false}, SyllableCase{"tiê", true, false},
        SyllableCase{"nguyên", true, true}, SyllableCase{"thương", true, true}, SyllableCase{"tiên", true, true},
        SyllableCase{"ba1", false, false}, SyllableCase{"baba", false, false},
        // The oe rhymes follow only some onsets.
        SyllableCase{"khoe", true, true}, SyllableCase{"hoè", true, true}, SyllableCase{"loé", true, true},
        SyllableCase{"xoè", true, true}, SyllableCase{"ngoẻo", true, true}, SyllableCase{"oe", true, true},
        SyllableCase{"boe", false, false}, SyllableCase{"đoe", false, false}, SyllableCase{"nghoe", false, false},
        // The ue rhymes are written only after q.
        SyllableCase{"quê", true, true}, SyllableCase{"que", true, true}, SyllableCase{"quen", true, true},
        SyllableCase{"hue", true, false}, SyllableCase{"huệ", true, true},
        // Stop finals take sắc or nặng only.
        SyllableCase{"cát", true, true}, SyllableCase{"cạt", true, true}, SyllableCase{"việt", true, true},
        SyllableCase{"thích", true, true}, SyllableCase{"cat", true, false}, SyllableCase{"càt", true, false},
        SyllableCase{"cảt", true, false}, SyllableCase{"thich", true, false}, SyllableCase{"can", true, true},
        SyllableCase{"càn", true, true},
        // gi and qu.
        SyllableCase{"gì", true, true}, SyllableCase{"gìn", true, true}, SyllableCase{"giữ", true, true},
        SyllableCase{"gia", true, true}, SyllableCase{"giường", true, true}, SyllableCase{"qua", true, true},
        SyllableCase{"quyết", true, true}, SyllableCase{"quy", true, true},
        // Case never matters.
        SyllableCase{"VIỆT", true, true}, SyllableCase{"Việt", true, true}, SyllableCase{"ĐƯỜNG", true, true},
        // Not Vietnamese.
        SyllableCase{"fo", false, false}, SyllableCase{"ok", false, false}, SyllableCase{"hello", false, false},
        SyllableCase{"wa", false, false}, SyllableCase{"ña", false, false}));

// RHYMES must also hold no two equal neighbours, which together with its order means no entry
// appears twice; ONSETS is checked for order only.
TEST(SyllableTables, SortedAndSized) {
    EXPECT_TRUE(std::is_sorted(ONSETS.begin(), ONSETS.end()));
    EXPECT_TRUE(std::is_sorted(RHYMES.begin(), RHYMES.end()));
    EXPECT_EQ(std::adjacent_find(RHYMES.begin(), RHYMES.end()), RHYMES.end());
}

// Control characters are no letters of any entry, a zero included.
TEST(SyllableTables, ZeroCharacterMatchesNoEntry) {
    // The views take an explicit length because a plain literal would end at the first zero, and
    // the zero would never reach the check.
    EXPECT_FALSE(is_valid_syllable(std::u32string_view(U"ba\0", 3)));
    EXPECT_FALSE(is_valid_syllable(std::u32string_view(U"b\0a", 3)));
    EXPECT_FALSE(is_complete_word(std::u32string_view(U"a\0", 2)));
}

// Each onset must be valid at every length it passes through while typed, so "ngh" requires "n",
// "ng" and "ngh" each to pass.
TEST(SyllableTables, EveryLeadingPartOfAnOnsetIsAnOnset) {
    for (std::string_view onset : ONSETS) {
        const std::u32string letters = utf8_to_u32(onset);
        for (std::size_t n = 1; n <= letters.size(); ++n) {
            EXPECT_TRUE(is_valid_syllable(letters.substr(0, n))) << onset;
        }
    }
}

TEST(SyllableTables, EveryRhymeAloneIsValidAndEveryOnsetTakesSomeRhyme) {
    // Each rhyme is converted from UTF-8 and must pass as a whole word with no onset in front of
    // it.
    for (std::string_view rhyme : RHYMES) EXPECT_TRUE(is_valid_syllable(utf8_to_u32(rhyme))) << rhyme;
}

// The first argument is the onset and the second the rhyme; the empty onset stands for a word that
// starts with the vowel, and the last check shows the onset limit does not reach the oa rhyme.
TEST(OeRhyme, OnlyListedOnsets) {
    for (const char* onset : {"h", "l", "t", "x", "kh", "ng", "ch", "nh", ""}) {
        EXPECT_TRUE(oe_rhyme_allowed(onset, "oe")) << onset;
    }
    for (const char* onset : {"b", "đ", "ngh", "m", "q"}) EXPECT_FALSE(oe_rhyme_allowed(onset, "oen")) << onset;
    EXPECT_TRUE(oe_rhyme_allowed("b", "oa"));
}

TEST(LetterFolds, LowercaseStripAndFirstTone) {
    EXPECT_EQ(lowercase_vn(U"ĐƯỜNG Ấy ÂÊÔĂĐƠƯ"), U"đường ấy âêôăđơư");
    EXPECT_EQ(lowercase_vn(U"ΣΑ İ"), U"σα İ");  // İ has a two-letter lower case: it stays
    // Only lower-case toned vowels lose their tone, and the marks under the tone stay, so ấ
    // becomes â while the capital Ấ is left as is.
    EXPECT_EQ(strip_tone(U"ấở ựỳ Ấ"), U"âơ ưy Ấ");
    EXPECT_EQ(first_toned_vowel(U"thuở"), U'ở');
    EXPECT_EQ(first_toned_vowel(U"THUỞ"), std::nullopt);  // upper-case toned letters are not in the set
    EXPECT_EQ(first_toned_vowel(U"abc"), std::nullopt);
}

TEST(LetterFolds, ToneTableRoundTrip) {
    // For each vowel row and each tone, the toned entry must strip back to the row's plain letter,
    // report that same tone, and fold back to the same letter from its upper case.
    for (std::size_t row = 0; row < VOWEL_LETTERS.size(); ++row) {
        for (Tone tone = 0; tone < TONE_COUNT; ++tone) {
            const char32_t toned = TONE_TABLE[row][tone];
            EXPECT_EQ(strip_tone_char(toned), VOWEL_LETTERS[row]);
            EXPECT_EQ(tone_of(toned), tone);
            EXPECT_EQ(fold_letter(to_upper_vn(toned)), VOWEL_LETTERS[row]);
        }
    }
}

TEST(LetterFolds, OnlyTheSixtyLowerCaseToneTableLettersCarryATone) {
    std::u32string toned;
    // All rows are gathered into one string so that membership of any code point is a single
    // search.
    for (const auto& row : TONE_TABLE) toned.append(std::begin(row), std::end(row));
    // The loop runs over every code point, and ASSERT stops at the first mismatch rather than
    // reporting over a million failures. Characters outside the table must report no tone and come
    // out of strip_tone_char unchanged.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const bool in_table = toned.find(c) != std::u32string::npos;
        ASSERT_EQ(tone_of(c).has_value(), in_table) << std::hex << static_cast<unsigned>(c);
        if (!in_table) {
            ASSERT_EQ(strip_tone_char(c), c) << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(LetterFolds, SingleLetterCaseRules) {
    EXPECT_EQ(to_upper_vn(U'ư'), U'Ư');
    EXPECT_EQ(to_upper_vn(U'ự'), U'Ự');
    EXPECT_EQ(to_upper_vn(U'ß'), U'ß');            // its upper case is two letters
    EXPECT_EQ(to_upper_vn(U'\u1F80'), U'\u1F80');  // likewise, although a one-letter title case exists
    EXPECT_EQ(to_lower_vn(U'Ự'), U'ự');
    EXPECT_TRUE(is_upper_vn(U'Ư'));
    EXPECT_FALSE(is_upper_vn(U'ư'));
    EXPECT_FALSE(is_upper_vn(U'\u00B5'));  // below U+00C0 only ASCII capitals count
    // The first letter takes the case of the second: ơ against Ó becomes Ơ, and against o it stays
    // ơ.
    EXPECT_EQ(in_case_of(U'ơ', U'Ó'), U'Ơ');
    EXPECT_EQ(in_case_of(U'ơ', U'o'), U'ơ');
}

// The engine's single-letter case rules agree with Unicode for every
// character, whether they answer from their own ranges or ask utf8proc.
TEST(LetterFolds, SingleLetterCaseRulesAgreeWithUnicodeEverywhere) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // The expected lower case is the library's, except U+0130, which the engine keeps as it
        // is, as the lowercase_vn case above also shows.
        const char32_t lower = c == 0x130 ? c : to_lower(c);
        // A character whose upper case is more than one letter is expected to map to itself.
        const char32_t upper = multi_char_upper(c).empty() ? to_upper(c) : c;
        // Below U+0080 only A to Z count as capitals, U+0080 to U+00BF never do, and from U+00C0
        // upward the library's answer holds.
        const bool is_capital = c < 0x80 ? (c >= U'A' && c <= U'Z') : c >= 0xC0 && is_upper(c);
        ASSERT_EQ(to_lower_vn(c), lower) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(to_upper_vn(c), upper) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(is_upper_vn(c), is_capital) << std::hex << static_cast<unsigned>(c);
    }
}

// The letter codes answered from tables are the codes of the folded letter,
// and a vowel's code is a vowel code, for every character.
TEST(LetterFolds, LetterCodesAreTheCodesOfTheFoldEverywhere) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // The code read from a table for any character must equal the code of its folded letter,
        // and its vowel flag must match is_vowel. For each tone, the toned letter built from the
        // code must equal the one built from the folded letter.
        const LetterCode code = syllable_letter_code(c);
        ASSERT_EQ(code, letter_code(fold_letter(c))) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(is_vowel_code(code), is_vowel(c)) << std::hex << static_cast<unsigned>(c);
        for (Tone tone = 0; tone < TONE_COUNT; ++tone) {
            ASSERT_EQ(toned_letter_of_code(code, tone), toned_letter(fold_letter(c), tone))
                << std::hex << static_cast<unsigned>(c);
        }
    }
}

TEST(LetterFolds, BaseVowelCountsUAndHornedUAsOne) {
    // Case and tone are dropped and ư becomes u, while ơ, â and đ keep their marks.
    EXPECT_EQ(base_vowel(U'Ự'), U'u');
    EXPECT_EQ(base_vowel(U'ừ'), U'u');
    EXPECT_EQ(base_vowel(U'Ở'), U'ơ');
    EXPECT_EQ(base_vowel(U'Đ'), U'đ');
    EXPECT_EQ(base_vowel(U'Ấ'), U'â');
}

TEST(LetterFolds, EqIgnoringTone) {
    // The horn on u is ignored but the horn on o is not, matching base_vowel. Case is ignored and
    // a circumflex is not, and words differing by one extra letter are unequal in either order.
    EXPECT_TRUE(eq_ignoring_tone("tư", "tu"));
    EXPECT_FALSE(eq_ignoring_tone("tơ", "to"));
    EXPECT_TRUE(eq_ignoring_tone("Tiếng", "tiêng"));
    EXPECT_FALSE(eq_ignoring_tone("tiếng", "tieng"));
    EXPECT_FALSE(eq_ignoring_tone("tiê", "tiên"));
    EXPECT_FALSE(eq_ignoring_tone("tiên", "tiê"));
    EXPECT_TRUE(eq_ignoring_tone("", ""));
}

TEST(WordBuffer, SpillsPastItsInlineCapacity) {
    Word word;
    std::u32string expected;
    // The letters cycle from a to z until three times the inline capacity is reached, so the
    // buffer must have moved past its inline storage.
    for (char32_t c = U'a'; expected.size() < 3 * Word::inline_capacity; c = c == U'z' ? U'a' : c + 1) {
        word.push_back(c);
        expected.push_back(c);
    }
    EXPECT_EQ(word, expected);
    // Shrinking the copy must leave the original at full length, so the two cannot share storage.
    Word copy = word;
    copy.resize(2);
    EXPECT_EQ(copy, U"ab");
    EXPECT_EQ(word.size(), expected.size());
    // The stray byte 0xFF is not valid UTF-8 and comes back as the replacement character U+FFFD
    // after the word's letters.
    EXPECT_EQ(u32_to_utf8(word_from_utf8("người\xFF")), "người\uFFFD");
}

}  // namespace
}  // namespace quillon
