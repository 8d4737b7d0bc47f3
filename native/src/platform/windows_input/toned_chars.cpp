/*
 * Counts the characters of a UTF-8 text that are precomposed vowels carrying a tone.
 */
#include <algorithm>
#include <array>

#include "platform/windows_input/word_commit.h"
#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

// The 60 precomposed vowels that carry a tone, small letters only, sorted
// for binary search.
constexpr std::u32string_view TONED_VOWELS =
    U"àáảãạằắẳẵặầấẩẫậèéẻẽẹềếểễệìíỉĩịòóỏõọồốổỗộờớởỡợùúủũụừứửữựỳýỷỹỵ";

// Sorted at compile time so that carries_tone can binary-search whatever order the literal lists
// the letters in.
constexpr auto SORTED_TONED_VOWELS = [] {
    std::array<char32_t, 60> sorted{};
    std::copy(TONED_VOWELS.begin(), TONED_VOWELS.end(), sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}();
static_assert(TONED_VOWELS.size() == SORTED_TONED_VOWELS.size());

// The character goes through to_lower before the search, as the table holds small letters only.
bool carries_tone(char32_t c) {
    return std::binary_search(SORTED_TONED_VOWELS.begin(), SORTED_TONED_VOWELS.end(), to_lower(c));
}

}  // namespace

std::size_t count_toned_chars(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size())
        if (carries_tone(next_utf8(text, pos))) ++count;
    return count;
}

}  // namespace quillon
