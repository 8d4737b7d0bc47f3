#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "english/english.h"
#include "english/word_lists.h"
#include "text/chars.h"

namespace quillon {
namespace {

// The short lists, kept sorted for the reader; lookups go through HASHED_WORDS.
constexpr std::array<std::string_view, 43> ALWAYS_LIST = {
    "ax",   "baa", "bias", "boom", "born", "busy", "corn", "deem",  "doom",  "door", "doors",
    "dust", "ex",  "gee",  "here", "horn", "keen", "lore", "major", "mere",  "nix",  "ox",
    "pair", "par", "per",  "pest", "poor", "post", "pox",  "soon",  "toes",  "tore", "torn",
    "ux",   "war", "was",  "wax",  "won",  "worm", "worn", "wow",   "wrong", "www",
};

constexpr std::array<std::string_view, 39> UNLESS_VIETNAMESE_LIST = {
    "air",  "arm",  "best", "box",  "burn", "bus", "cost", "gas",  "gust", "has",  "her",  "his", "how",
    "if",   "is",   "loaf", "lose", "low",  "mix", "most", "must", "nor",  "now",  "of",   "or",  "os",
    "reef", "roof", "room", "row",  "see",  "sir", "tax",  "test", "this", "tree", "turn", "us",  "vest",
};

constexpr std::array<std::string_view, 46> AFTER_ENGLISH_LIST = {
    "as",   "bar",  "barn", "bee",  "beef",  "been",  "bow",  "bust", "car",  "chair", "chaos", "chef",
    "cow",  "cur",  "deed", "did",  "hair",  "host",  "its",  "list", "lost", "lux",   "mar",   "max",
    "mist", "moon", "mow",  "nest", "noon",  "own",   "rest", "rex",  "rust", "seen",  "sex",   "six",
    "sow",  "tar",  "tee",  "teen", "there", "these", "thus", "tow",  "vex",  "vow",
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
static_assert(MAX_SHORT_ENGLISH_LENGTH == SHORT_ENGLISH_MAX_LETTERS);

// A word of up to eight lower-case letters as one integer, first letter
// highest: the three lists become one hashed table of integers, so that the
// word of every key is looked up with a probe or two.
constexpr std::uint64_t pack_letters(std::string_view word) {
    std::uint64_t packed = 0;
    for (char letter : word) packed = packed << 8 | static_cast<unsigned char>(letter);
    return packed;
}

struct PackedWord {
    std::uint64_t letters = 0;  // 0: an empty slot (no listed word is empty)
    ShortEnglishClass short_class = NOT_SHORT_ENGLISH;
};

// Twice the words the lists hold, or more: probes stay short.
constexpr std::size_t SLOT_BITS = 9;
constexpr std::size_t SLOTS = std::size_t{1} << SLOT_BITS;
static_assert(SLOTS >= 2 * (ALWAYS_LIST.size() + UNLESS_VIETNAMESE_LIST.size() + AFTER_ENGLISH_LIST.size()));

constexpr std::size_t slot_of(std::uint64_t letters) {
    return static_cast<std::size_t>((letters * 0x9E3779B97F4A7C15ULL) >> (64 - SLOT_BITS));
}

// Open addressing: a word sits in its slot or in the first free one after it.
constexpr std::array<PackedWord, SLOTS> HASHED_WORDS = [] {
    std::array<PackedWord, SLOTS> table{};
    auto insert = [&table](std::string_view word, ShortEnglishClass short_class) {
        const std::uint64_t letters = pack_letters(word);
        std::size_t slot = slot_of(letters);
        while (table[slot].letters != 0) {
            // No word is in two lists: a word met twice stops the build here.
            if (table[slot].letters == letters) throw "a word is in two short-English lists";
            slot = (slot + 1) % SLOTS;
        }
        table[slot] = {letters, short_class};
    };
    for (std::string_view word : ALWAYS_LIST) insert(word, SHORT_ENGLISH_ALWAYS_CLASS);
    for (std::string_view word : UNLESS_VIETNAMESE_LIST) insert(word, SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS);
    for (std::string_view word : AFTER_ENGLISH_LIST) insert(word, SHORT_ENGLISH_AFTER_ENGLISH_CLASS);
    return table;
}();

}  // namespace

const std::array<std::string_view, 43> SHORT_ENGLISH_ALWAYS = ALWAYS_LIST;
const std::array<std::string_view, 39> SHORT_ENGLISH_UNLESS_VIETNAMESE = UNLESS_VIETNAMESE_LIST;
const std::array<std::string_view, 46> SHORT_ENGLISH_AFTER_ENGLISH = AFTER_ENGLISH_LIST;

ShortEnglishClass short_english_class(std::string_view word) {
    if (word.size() > MAX_SHORT_ENGLISH_LENGTH) return NOT_SHORT_ENGLISH;
    std::uint64_t letters = 0;
    for (char c : word) {
        if (!is_ascii_letter(c)) return NOT_SHORT_ENGLISH;
        letters = letters << 8 | static_cast<unsigned char>(to_lower_ascii(c));
    }
    return short_english_class_of_letters(letters);
}

ShortEnglishClass short_english_class_of_letters(std::uint64_t letters) {
    if (letters == 0) return NOT_SHORT_ENGLISH;
    for (std::size_t slot = slot_of(letters);; slot = (slot + 1) % SLOTS) {
        if (HASHED_WORDS[slot].letters == letters) return HASHED_WORDS[slot].short_class;
        if (HASHED_WORDS[slot].letters == 0) return NOT_SHORT_ENGLISH;
    }
}

}  // namespace quillon
