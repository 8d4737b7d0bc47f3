// The word lists behind English detection. Exposed for the tests that pin
// their content; other modules use english/english.h.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quillon {

// Lower-case English words holding a doubled tone key, grouped by that pair.
extern const std::array<std::string_view, 278> ENGLISH_WORDS;
// Tried in this order; the first stem found wins.
extern const std::array<std::string_view, 15> ENGLISH_SUFFIXES;

extern const std::array<std::string_view, 43> SHORT_ENGLISH_ALWAYS;
extern const std::array<std::string_view, 39> SHORT_ENGLISH_UNLESS_VIETNAMESE;
extern const std::array<std::string_view, 46> SHORT_ENGLISH_AFTER_ENGLISH;

}  // namespace quillon
