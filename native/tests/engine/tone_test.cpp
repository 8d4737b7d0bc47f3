/*
 * Checks where a tone mark lands in a syllable, in the old and new placement styles, and how vowel
 * marks are applied. A table of words fixes the index tone_position returns in each style. A
 * randomized test checks that tone_position_of_codes, which works from letter codes and a vowel
 * bit mask, agrees with it. apply_mark is tested on a table of words and mark keys, including
 * cases where it must refuse and leave the word untouched. set_char_checked is tested on keeping
 * the case and undoing an invalid write.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "telex/tone_position.h"
#include "telex/vowel_mark.h"
#include "text/utf.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

// Written in a row wherever tone_position returns no index.
constexpr int NONE = -1;

struct PositionCase {
    const char* word;
    int old_style;  // index, or NONE
    int new_style;
};

// Returns the index tone_position gives for the word, or NONE when it returns an empty optional,
// as for "bcd" or the empty word.
int position(const char* word, bool old_style) {
    const auto p = tone_position(utf8_to_u32(word), old_style);
    return p ? static_cast<int>(*p) : NONE;
}

class TonePosition : public testing::TestWithParam<PositionCase> {};

TEST_P(TonePosition, BothStyles) {
    const auto& c = GetParam();
    EXPECT_EQ(position(c.word, true), c.old_style) << c.word << " old style";
    EXPECT_EQ(position(c.word, false), c.new_style) << c.word << " new style";
}

// Indices count code points from 0. In "hoa" the old style takes o (1) and the new style takes a
// (2); once a final consonant follows, as in "hoan", both take a (2). After gi or qu the onset
// letters are skipped, so "gia" and "qua" both give 2, and "gi" alone gives 1.
INSTANTIATE_TEST_SUITE_P(
    Words, TonePosition,
    testing::Values(
        PositionCase{"hoa", 1, 2}, PositionCase{"thuy", 2, 3}, PositionCase{"oa", 0, 1}, PositionCase{"oe", 0, 1},
        PositionCase{"uy", 0, 1}, PositionCase{"khoe", 2, 3}, PositionCase{"hoan", 2, 2}, PositionCase{"mua", 1, 1},
        PositionCase{"cua", 1, 1}, PositionCase{"gia", 2, 2}, PositionCase{"gi", 1, 1}, PositionCase{"gin", 1, 1},
        PositionCase{"giu", 2, 2}, PositionCase{"qua", 2, 2}, PositionCase{"quy", 2, 2}, PositionCase{"quyen", 3, 3},
        PositionCase{"ươi", 1, 1}, PositionCase{"thuở", 3, 3}, PositionCase{"chuyên", 4, 4}, PositionCase{"yeu", 1, 1},
        PositionCase{"ana", 0, 0}, PositionCase{"anoa", 2, 3}, PositionCase{"khuya", 3, 3}, PositionCase{"ngoai", 3, 3},
        PositionCase{"nguoi", 3, 3}, PositionCase{"thuyen", 4, 4}, PositionCase{"boong", 2, 2},
        PositionCase{"giường", 3, 3}, PositionCase{"ưa", 0, 0}, PositionCase{"uyê", 2, 2}, PositionCase{"HOA", 1, 2},
        PositionCase{"THUY", 2, 3}, PositionCase{"GIA", 2, 2}, PositionCase{"Hòa", 1, 2},
        PositionCase{"bcd", NONE, NONE}, PositionCase{"q", NONE, NONE}, PositionCase{"", NONE, NONE}));

// The walk places tones from the letter codes it keeps: the same places as
// from the word, on random words of letters in both cases, with and without
// tones and marks, and of other characters.
TEST(TonePosition, FromLetterCodesAsFromTheWord) {
    // The letter set mixes cases, toned and marked vowels, a digit, a bracket and a non-Vietnamese
    // letter, so the codes path meets characters outside the syllable letters.
    const std::u32string letters = U"aeiouyâêôăơưđgqhnctpAEIOUYĐGQáàảãạếỳỨ1[ñ";
    std::uint64_t state = 0x70e5;
    for (int trial = 0; trial < 200000; ++trial) {
        // A 64-bit linear congruential step from a fixed seed, so every run sees the same 200000
        // words.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top four bits give 0 to 15, so the length runs from 1 to at most 16, is never zero,
        // and never exceeds MAX_SYLLABLE_LENGTH or the codes array.
        const std::size_t length = 1 + (state >> 60) % MAX_SYLLABLE_LENGTH;
        std::u32string word;
        std::array<LetterCode, MAX_SYLLABLE_LENGTH> codes{};
        std::uint32_t vowels = 0;
        for (std::size_t i = 0; i < length; ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Mostly the letters that decide the place: g q i u o a e y.
            const std::size_t pick = (state >> 33) % (state >> 62 == 0 ? letters.size() : 9);
            const char32_t c = state >> 62 == 0 ? letters[pick] : U"giquoaeyn"[pick];
            word.push_back(c);
            codes[i] = syllable_letter_code(c);
            // Bit i of the mask is set when letter i has a vowel code, which is the form
            // tone_position_of_codes takes alongside the codes.
            vowels |= static_cast<std::uint32_t>(is_vowel_code(codes[i])) << i;
        }
        for (bool old_style : {false, true}) {
            ASSERT_EQ(tone_position_of_codes(std::span<const LetterCode>(codes.data(), length), vowels, old_style),
                      tone_position(word, old_style))
                << u32_to_utf8(word) << " old style " << old_style;
        }
    }
}

struct MarkCase {
    const char* word;
    char32_t action;
    const char* result;  // nullptr: no vowel marked and the word unchanged
};

class ApplyMark : public testing::TestWithParam<MarkCase> {};

TEST_P(ApplyMark, MarksTheRightVowelOrRefuses) {
    const auto& c = GetParam();
    std::u32string word = utf8_to_u32(c.word);
    // apply_mark changes the word in place and reports whether a vowel was marked; a refused mark
    // must leave every letter as it was.
    const bool marked = apply_mark(word, c.action);
    const std::string action = u32_to_utf8(std::u32string(1, c.action));
    if (c.result) {
        EXPECT_TRUE(marked) << c.word << " " << action;
        EXPECT_EQ(u32_to_utf8(word), c.result) << c.word << " " << action;
    } else {
        EXPECT_FALSE(marked) << c.word << " " << action;
        EXPECT_EQ(u32_to_utf8(word), c.word) << c.word << " " << action;
    }
}

// The same key can mark different vowels: w gives ă after o in "hoa" but ư and ơ in "thuong". A
// mark already present ("tiếng" with ^), a key that marks no vowel present, and a run of seventeen
// a's are all refused.
INSTANTIATE_TEST_SUITE_P(
    Words, ApplyMark,
    testing::Values(
        // Every mark on its candidate vowels.
        MarkCase{"tieng", U'e', "tiêng"}, MarkCase{"tieng", U'^', "tiêng"}, MarkCase{"yen", U'e', "yên"},
        MarkCase{"ban", U'^', "bân"}, MarkCase{"cuong", U'o', "cuông"}, MarkCase{"coi", U'^', "côi"},
        MarkCase{"hoa", U'w', "hoă"}, MarkCase{"hoa", U'(', "hoă"}, MarkCase{"mua", U'+', "mưa"},
        MarkCase{"mua", U'w', "muă"}, MarkCase{"thuong", U'w', "thương"}, MarkCase{"thuong", U'+', "thương"},
        MarkCase{"quo", U'w', "quơ"}, MarkCase{"uoi", U'w', "ươi"}, MarkCase{"ngang", U'^', "ngâng"},
        MarkCase{"co", U'+', "cơ"}, MarkCase{"THUONG", U'w', "THƯƠNG"}, MarkCase{"Tieng", U'e', "Tiêng"},
        MarkCase{"tiéng", U'^', "tiêng"},  // the tone of a marked vowel is dropped
        MarkCase{"HÓA", U'(', "HÓĂ"},
        // Refusals.
        MarkCase{"ban", U'a', nullptr}, MarkCase{"toan", U'^', nullptr}, MarkCase{"hoa", U'+', nullptr},
        MarkCase{"quon", U'w', nullptr}, MarkCase{"tôi", U'w', nullptr}, MarkCase{"ana", U'a', nullptr},
        MarkCase{"ana", U'^', nullptr}, MarkCase{"ngangg", U'^', nullptr}, MarkCase{"bcd", U'^', nullptr},
        MarkCase{"", U'w', nullptr}, MarkCase{"tieng", U'x', nullptr}, MarkCase{"ban", U'e', nullptr},
        MarkCase{"coi", U'o', nullptr}, MarkCase{"tiếng", U'^', nullptr},
        MarkCase{"aaaaaaaaaaaaaaaaa", U'^', nullptr}));

// set_char_checked writes a lower-case letter at an index in the case of the letter it replaces.
// It returns false with the old letter restored when the result is no valid syllable, as with BƠC.
TEST(SetCharChecked, KeepsTheCaseAndUndoesAnInvalidWrite) {
    std::u32string word = U"TOI";
    EXPECT_TRUE(set_char_checked(word, 1, U'ô'));
    EXPECT_EQ(word, U"TÔI");
    std::u32string bad = U"BAC";
    EXPECT_FALSE(set_char_checked(bad, 1, U'ơ'));
    EXPECT_EQ(bad, U"BAC");
    std::u32string lower = U"mua";
    EXPECT_TRUE(set_char_checked(lower, 1, U'ư'));
    EXPECT_EQ(lower, U"mưa");
}

}  // namespace
}  // namespace quillon
