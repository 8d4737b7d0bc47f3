// Letter codes: each character folded (case and tone dropped) to the number
// of its letter in the syllable tables, 1 to 33 (a to z, â ê ô ă ơ ư đ), or
// 0 for a character that is no such letter.
//
//   letter_code (folded): the code of a folded letter.
//   syllable_letter_code (c): the code of any character, the same as
//     letter_code (fold_letter (c)); the blocks Vietnamese is written in
//     answer from a table built at compile time.
//   is_vowel_code (code): the code of a vowel letter.
//   toned_letter_of_code (code, tone): toned_letter for the vowel of a code.
// The word walk keeps the codes of its word, so that validity reads them
// without folding the word again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "vnsyllable/letter_fold.h"
#include "vnsyllable/tone_table.h"

namespace quillon {

using LetterCode = std::uint8_t;

// The letters of the tables, numbered from 1; every other character is 0,
// which no entry holds.
inline constexpr std::size_t LETTER_CODES = 34;

constexpr LetterCode letter_code(char32_t folded) {
    if (folded >= U'a' && folded <= U'z') return static_cast<LetterCode>(folded - U'a' + 1);
    switch (folded) {
        case U'â': return 27;
        case U'ê': return 28;
        case U'ô': return 29;
        case U'ă': return 30;
        case U'ơ': return 31;
        case U'ư': return 32;
        case U'đ': return 33;
        default: return 0;
    }
}

namespace letter_code_tables {

// The letter codes of the folds of the characters Vietnamese is written
// with: ASCII, Latin-1, Latin Extended-A and -B up to U+01FF, and Latin
// Extended Additional, computed at compile time from the case pairs and the
// toned vowels (the same folds as fold_letter: no other character of these
// blocks folds to a letter of the tables). Other characters are folded as
// they come.
inline constexpr char32_t LATIN_END = 0x200;
inline constexpr char32_t ADDITIONAL_FIRST = 0x1EA0;
inline constexpr char32_t ADDITIONAL_END = 0x1F00;

// The lower-case form, for the characters of the blocks above whose case
// pair matters to the tables.
constexpr char32_t lower_in_blocks(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x14A && c <= 0x177) || (c >= 0x1EA0 && c <= 0x1EFF)) return c | 1;
    if (c == 0x1A0 || c == 0x1AF) return c + 1;  // Ơ, Ư
    return c;
}

constexpr char32_t strip_tone_in_blocks(char32_t c) {
    for (std::size_t row = 0; row < VOWEL_LETTERS.size(); ++row) {
        for (std::size_t tone = 0; tone < TONE_COUNT; ++tone) {
            if (TONE_TABLE[row][tone] == c) return VOWEL_LETTERS[row];
        }
    }
    return c;
}

struct FoldCodes {
    std::array<LetterCode, LATIN_END> latin{};
    std::array<LetterCode, ADDITIONAL_END - ADDITIONAL_FIRST> additional{};
};

inline constexpr FoldCodes FOLD_CODES = [] {
    FoldCodes table;
    for (char32_t c = 0; c < LATIN_END; ++c) {
        table.latin[c] = letter_code(strip_tone_in_blocks(lower_in_blocks(c)));
    }
    for (char32_t c = ADDITIONAL_FIRST; c < ADDITIONAL_END; ++c) {
        table.additional[c - ADDITIONAL_FIRST] = letter_code(strip_tone_in_blocks(lower_in_blocks(c)));
    }
    return table;
}();

inline constexpr std::uint64_t VOWEL_CODES = [] {
    std::uint64_t codes = 0;
    for (char32_t vowel : VOWEL_LETTERS) codes |= std::uint64_t{1} << letter_code(vowel);
    return codes;
}();

}  // namespace letter_code_tables

inline LetterCode syllable_letter_code(char32_t c) {
    using namespace letter_code_tables;
    if (c < LATIN_END) return FOLD_CODES.latin[c];
    if (c >= ADDITIONAL_FIRST && c < ADDITIONAL_END) return FOLD_CODES.additional[c - ADDITIONAL_FIRST];
    return letter_code(fold_letter(c));
}

constexpr bool is_vowel_code(LetterCode code) { return (letter_code_tables::VOWEL_CODES >> code & 1) != 0; }

namespace letter_code_tables {

// The row of TONE_TABLE of each letter code; VOWEL_LETTERS.size() for a consonant.
inline constexpr std::array<std::uint8_t, LETTER_CODES> TONE_ROWS = [] {
    std::array<std::uint8_t, LETTER_CODES> rows{};
    rows.fill(static_cast<std::uint8_t>(VOWEL_LETTERS.size()));
    for (std::size_t row = 0; row < VOWEL_LETTERS.size(); ++row) {
        rows[letter_code(VOWEL_LETTERS[row])] = static_cast<std::uint8_t>(row);
    }
    return rows;
}();

}  // namespace letter_code_tables

// The toned lower-case letter of the vowel with this code; none for a consonant.
constexpr std::optional<char32_t> toned_letter_of_code(LetterCode code, Tone tone) {
    if (code >= LETTER_CODES || tone >= TONE_COUNT) return std::nullopt;
    const std::size_t row = letter_code_tables::TONE_ROWS[code];
    if (row >= VOWEL_LETTERS.size()) return std::nullopt;
    return static_cast<char32_t>(TONE_TABLE[row][tone]);
}

}  // namespace quillon
