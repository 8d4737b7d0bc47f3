// Counting the characters that carry a tone, so that a word rebuilt at a
// Backspace can be checked to show as many tones as the word on screen.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillon {

// The number of characters that carry one of the five tone marks.
std::size_t count_toned_chars(std::string_view text);

}  // namespace quillon
