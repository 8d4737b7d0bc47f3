// Vietnamese syllable rules.
//
//   is_valid_syllable (word): the word can be a syllable or the beginning of
//     one (asked on every key; at most 12 characters; no allocation).
//   is_valid_syllable_codes (codes, vowels): the same from the letter codes
//     of the word's characters (letter_code.h), bit i of `vowels` set when
//     character i is a vowel: for a walk that keeps them.
//   is_complete_word (word): a whole syllable whose tone fits its final.
//   oe_rhyme_allowed (onset, rhyme): which onsets take the rhymes oe...
//   ONSETS, RHYMES: the sorted UTF-8 tables both checks use.
// Case and tone never matter: both checks fold the word first.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "vnsyllable/letter_code.h"

namespace quillon {

extern const std::array<std::string_view, 27> ONSETS;
extern const std::array<std::string_view, 196> RHYMES;

inline constexpr std::size_t MAX_SYLLABLE_LENGTH = 12;

bool is_valid_syllable(std::u32string_view word);
bool is_valid_syllable_codes(std::span<const LetterCode> codes, std::uint32_t vowels);
bool is_complete_word(std::u32string_view word);
bool oe_rhyme_allowed(std::string_view onset, std::string_view rhyme);

}  // namespace quillon
