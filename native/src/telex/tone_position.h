// Where the tone of a word goes.
//
//   tone_position (word, old_style): the index of the vowel that carries the
//   tone, or nothing when the word has no vowel. old_style (the setting
//   modernTonePlacement) puts the tone of a word-final oa, oe, uy on the first
//   vowel (hòa, hòe, thủy); otherwise on the second (hoà, hoè, thuỷ).
// Works on any case; allocation-free.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillon {

std::optional<std::size_t> tone_position(std::u32string_view word, bool old_style);

}  // namespace quillon
