// Where the tone of a word goes.
//
//   tone_position (word, old_style): the index of the vowel that carries the
//   tone, or nothing when the word has no vowel. old_style (the setting
//   modernTonePlacement) puts the tone of a word-final oa, oe, uy on the first
//   vowel (hòa, hòe, thủy); otherwise on the second (hoà, hoè, thuỷ).
//   tone_position_of_codes (codes, vowels, old_style): the same for a word of
//   at most MAX_SYLLABLE_LENGTH characters given by its letter codes, bit i
//   of `vowels` set when character i is a vowel, as the word walk keeps them.
// Works on any case; allocation-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vnsyllable/letter_code.h"

namespace quillon {

std::optional<std::size_t> tone_position(std::u32string_view word, bool old_style);
std::optional<std::size_t> tone_position_of_codes(std::span<const LetterCode> codes, std::uint32_t vowels,
                                                  bool old_style);

}  // namespace quillon
