// Letter folds: the case- and tone-free forms that the syllable tables are
// written in, and the case rules the engine uses for single letters.
//
//   to_lower_vn (one character) and lowercase_vn (a word): ASCII and the
//     Latin letters Vietnamese is written with map directly (Â Ê Ô Ă Đ Ơ Ư
//     and every toned vowel among them); anything else takes its Unicode
//     lower-case form when that is a single character.
//   strip_tone: the 60 lower-case toned vowels lose their tone (marks kept).
//   fold_letter: strip_tone (to_lower_vn (c)), the fold of the syllable rules.
//   first_toned_vowel, base_vowel (fold with ư counted as u), eq_ignoring_tone.
//   is_upper_vn / in_case_of / lower_letter_in_case_of: the engine's notion
//     of upper case and writing a lower-case letter in the case of another
//     character.
//   is_vowel_letter (folded), is_vowel (any case and tone), is_marked_vowel.
//
// Everything is pure and allocation-free except the functions that return a Word
// longer than Word::inline_capacity.
#pragma once

#include <optional>
#include <string_view>

#include "vnsyllable/tone_table.h"
#include "vnsyllable/word.h"

namespace quillon {

// The slow paths of to_lower_vn and fold_letter, for characters beyond ASCII.
char32_t to_lower_beyond_ascii(char32_t c);
char32_t fold_beyond_ascii(char32_t c);

// Asked for every character on the per-key path: ASCII is mapped inline.
inline char32_t to_lower_vn(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return to_lower_beyond_ascii(c);
}
Word lowercase_vn(std::u32string_view word);

// The toneless letter of a lower-case toned vowel; any other character unchanged.
char32_t strip_tone_char(char32_t c);
Word strip_tone(std::u32string_view word);
// The tone carried by a lower-case toned vowel, if it is one.
std::optional<Tone> tone_of(char32_t c);

inline char32_t fold_letter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return fold_beyond_ascii(c);
}

std::optional<char32_t> first_toned_vowel(std::u32string_view word);
char32_t base_vowel(char32_t c);
// Both UTF-8 texts hold the same letters, ignoring case and tone, u equal to ư.
bool eq_ignoring_tone(std::string_view a, std::string_view b);

// An ASCII capital, or a character at or above U+00C0 that is upper case.
bool is_upper_vn(char32_t c);
// Upper-case form: Â Ê Ô Ă Đ Ơ Ư directly, others when Unicode gives one character.
char32_t to_upper_vn(char32_t c);
// `letter` (lower case) written in the case of `model`. The engine asks it
// for each mark and tone it places, mostly on an ASCII model: that case is
// answered inline.
char32_t in_case_of_beyond_ascii(char32_t letter, char32_t model);
inline char32_t in_case_of(char32_t letter, char32_t model) {
    if (model < 0x80) return (model >= 'A' && model <= 'Z') ? to_upper_vn(letter) : to_lower_vn(letter);
    return in_case_of_beyond_ascii(letter, model);
}
// The same for a letter already in lower case (every letter the word walk
// writes over another is one of its lower-case constants): a lower-case
// model leaves it as it is, without asking for its lower-case form.
inline char32_t lower_letter_in_case_of(char32_t lower, char32_t model) {
    const bool upper = model < 0x80 ? (model >= 'A' && model <= 'Z') : is_upper_vn(model);
    return upper ? to_upper_vn(lower) : lower;
}

// One of the 12 toneless lower-case vowel letters.
inline bool is_vowel_letter(char32_t folded) {
    switch (folded) {
        case U'a':
        case U'e':
        case U'i':
        case U'o':
        case U'u':
        case U'y':
        case U'â':
        case U'ê':
        case U'ô':
        case U'ă':
        case U'ơ':
        case U'ư': return true;
        default: return false;
    }
}
// A character whose fold is a vowel letter.
inline bool is_vowel(char32_t c) { return is_vowel_letter(fold_letter(c)); }
// â ă ê ô ơ ư, folded.
bool is_marked_letter(char32_t folded);

}  // namespace quillon
