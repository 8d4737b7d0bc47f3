#include <algorithm>
#include <cstddef>

#include "english/english.h"
#include "english/word_lists.h"
#include "text/chars.h"

namespace quillon {
namespace {

// The short lists are kept sorted: they are searched by bisection.
constexpr std::array<std::string_view, 43> ALWAYS_LIST = {
    "ax", "baa", "bias", "boom", "born", "busy", "corn", "deem", "doom", "door", "doors",
    "dust", "ex", "gee", "here", "horn", "keen", "lore", "major", "mere", "nix", "ox",
    "pair", "par", "per", "pest", "poor", "post", "pox", "soon", "toes", "tore", "torn",
    "ux", "war", "was", "wax", "won", "worm", "worn", "wow", "wrong", "www",
};

constexpr std::array<std::string_view, 39> UNLESS_VIETNAMESE_LIST = {
    "air", "arm", "best", "box", "burn", "bus", "cost", "gas", "gust", "has", "her", "his",
    "how", "if", "is", "loaf", "lose", "low", "mix", "most", "must", "nor", "now", "of",
    "or", "os", "reef", "roof", "room", "row", "see", "sir", "tax", "test", "this", "tree",
    "turn", "us", "vest",
};

constexpr std::array<std::string_view, 46> AFTER_ENGLISH_LIST = {
    "as", "bar", "barn", "bee", "beef", "been", "bow", "bust", "car", "chair", "chaos",
    "chef", "cow", "cur", "deed", "did", "hair", "host", "its", "list", "lost", "lux",
    "mar", "max", "mist", "moon", "mow", "nest", "noon", "own", "rest", "rex", "rust",
    "seen", "sex", "six", "sow", "tar", "tee", "teen", "there", "these", "thus", "tow",
    "vex", "vow",
};

static_assert(std::is_sorted(ALWAYS_LIST.begin(), ALWAYS_LIST.end()));
static_assert(std::is_sorted(UNLESS_VIETNAMESE_LIST.begin(), UNLESS_VIETNAMESE_LIST.end()));
static_assert(std::is_sorted(AFTER_ENGLISH_LIST.begin(), AFTER_ENGLISH_LIST.end()));

constexpr std::size_t longest(auto const& list) {
    std::size_t length = 0;
    for (std::string_view entry : list) length = std::max(length, entry.size());
    return length;
}
// No listed word is longer (5 letters): longer words, the common case while
// typing, are refused before any search.
constexpr std::size_t MAX_SHORT_ENGLISH_LENGTH =
    std::max({longest(ALWAYS_LIST), longest(UNLESS_VIETNAMESE_LIST), longest(AFTER_ENGLISH_LIST)});
static_assert(MAX_SHORT_ENGLISH_LENGTH <= 8);

bool holds(auto const& list, std::string_view word) {
    return std::binary_search(list.begin(), list.end(), word);
}

}  // namespace

const std::array<std::string_view, 43> SHORT_ENGLISH_ALWAYS = ALWAYS_LIST;
const std::array<std::string_view, 39> SHORT_ENGLISH_UNLESS_VIETNAMESE = UNLESS_VIETNAMESE_LIST;
const std::array<std::string_view, 46> SHORT_ENGLISH_AFTER_ENGLISH = AFTER_ENGLISH_LIST;

ShortEnglishClass short_english_class(std::string_view word) {
    if (word.size() > MAX_SHORT_ENGLISH_LENGTH) return NOT_SHORT_ENGLISH;
    std::array<char, MAX_SHORT_ENGLISH_LENGTH> buffer{};
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (!is_ascii_letter(word[i])) return NOT_SHORT_ENGLISH;
        buffer[i] = to_lower_ascii(word[i]);
    }
    const std::string_view lower{buffer.data(), word.size()};
    if (holds(ALWAYS_LIST, lower)) return SHORT_ENGLISH_ALWAYS_CLASS;
    if (holds(UNLESS_VIETNAMESE_LIST, lower)) return SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS;
    if (holds(AFTER_ENGLISH_LIST, lower)) return SHORT_ENGLISH_AFTER_ENGLISH_CLASS;
    return NOT_SHORT_ENGLISH;
}

}  // namespace quillon
