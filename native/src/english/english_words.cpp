/*
 * Decides whether a word of raw keys is one of a fixed set of English words holding a doubled tone
 * key, either alone or followed by one of a fixed set of suffixes. The hand-ordered list is copied
 * and sorted at compile time, so each lookup is a binary search, and a static_assert rejects
 * duplicates. is_english_word lower-cases the word into a stack buffer sized for the longest word
 * plus the longest suffix. It then tries the exact word, then each suffix in turn, also restoring
 * a dropped final e or y on the stem.
 */
#include <algorithm>
#include <cstddef>

#include "english/english.h"
#include "english/word_lists.h"
#include "text/chars.h"

namespace quillon {
namespace {

// Kept as laid out by hand: one group of words per doubled letter, filled like prose.
// clang-format off
constexpr std::array<std::string_view, 278> WORDS_IN_STORED_ORDER = {
    // ss
    "access", "across", "address", "admission", "aggression", "assemble", "assembly",
    "assert", "assess", "asset", "assign", "assist", "associate", "association", "assume",
    "assumption", "assure", "bass", "blossom", "boss", "brass", "brussels", "business",
    "casserole", "cassette", "chess", "class", "classic", "classify", "classroom",
    "commission", "compass", "compress", "compression", "confess", "confession",
    "congress", "cross", "crossing", "depress", "depression", "dessert", "discuss",
    "discussion", "dismiss", "dissect", "dissolve", "dress", "embassy", "emission",
    "essay", "essence", "essential", "excess", "express", "expression", "fossil", "glass",
    "gloss", "glossary", "gossip", "grass", "gross", "guess", "harass", "hassle", "hiss",
    "impress", "impression", "issue", "kiss", "lasso", "less", "lesson", "loss", "mass",
    "massage", "massive", "mess", "message", "messenger", "miss", "missile", "missing",
    "mission", "mississippi", "moss", "necessary", "obsess", "odyssey", "omission", "pass",
    "passage", "passenger", "passion", "passive", "passport", "password", "percussion",
    "permission", "possess", "possession", "possible", "possibly", "press", "pressure",
    "process", "profess", "profession", "professor", "progress", "recess", "regress",
    "russia", "russian", "scissors", "session", "stress", "submission", "success",
    "succession", "suppress", "tissue", "toss", "transmission", "tussle", "unless",
    "vessel", "witness",
    // ff
    "affair", "affect", "affiliate", "affinity", "affirm", "afford", "affordable",
    "baffle", "bluff", "buff", "buffalo", "buffer", "buffet", "chauffeur", "cliff",
    "coffee", "coffin", "cuff", "cutoff", "diff", "differ", "difference", "different",
    "difficult", "diffuse", "effect", "effective", "efficient", "effort", "fluff",
    "giraffe", "graffiti", "handoff", "jiffy", "kickoff", "layoff", "liftoff", "muffin",
    "muffle", "off", "offend", "offense", "offer", "office", "officer", "official",
    "offline", "offset", "offshore", "payoff", "puff", "raffle", "riff", "ruffle",
    "scaffold", "scoff", "sheriff", "shuffle", "sniff", "staff", "standoff", "stiff",
    "stuff", "suffer", "suffice", "sufficient", "suffix", "takeoff", "tariff", "toffee",
    "tradeoff", "traffic", "waffle",
    // rr
    "arrange", "array", "arrest", "arrival", "arrive", "arrow", "barracks", "barrel",
    "barrier", "berry", "borrow", "burr", "burrito", "carriage", "carrier", "carrot",
    "carry", "cherry", "correct", "correlate", "correspond", "corridor", "corrupt",
    "currency", "current", "curriculum", "curry", "embarrass", "err", "errand", "error",
    "ferrari", "ferry", "furry", "garrison", "horrible", "horror", "hurricane", "hurry",
    "interrupt", "irregular", "irrelevant", "irritate", "marriage", "marry", "merry",
    "mirror", "narrate", "narrative", "narrow", "occurred", "parrot", "purr", "quarrel",
    "quarry", "referral", "sorrow", "sorry", "squirrel", "starry", "stirred", "surrender",
    "surround", "terrace", "terrible", "terrific", "territory", "terror", "tomorrow",
    "torrent", "turret", "warranty", "warrior", "worry",
    // xx, jj
    "exxon", "hajj",
};
// clang-format on

constexpr std::array<std::string_view, 15> SUFFIXES_IN_ORDER = {
    "s", "es", "ed", "d", "ing", "ly", "er", "ers", "or", "ors", "al", "ally", "y", "ies", "ied",
};

// Lookups bisect a sorted copy; the stored order stays the published one.
constexpr std::array<std::string_view, 278> sorted_words() {
    // std::sort can run in constant evaluation from C++20, so SORTED_WORDS is fixed during
    // compilation.
    auto words = WORDS_IN_STORED_ORDER;
    std::sort(words.begin(), words.end());
    return words;
}
constexpr std::array<std::string_view, 278> SORTED_WORDS = sorted_words();
// After sorting, any duplicate sits next to its twin, so this assert stops the build on a word
// listed twice.
static_assert(std::adjacent_find(SORTED_WORDS.begin(), SORTED_WORDS.end()) == SORTED_WORDS.end());

constexpr std::size_t longest(auto const& list) {
    std::size_t length = 0;
    for (std::string_view entry : list) length = std::max(length, entry.size());
    return length;
}
// No longer word can be a listed word with a suffix.
constexpr std::size_t MAX_ENGLISH_LENGTH = longest(WORDS_IN_STORED_ORDER) + longest(SUFFIXES_IN_ORDER);

// The search compares bytes, as string_view does, so a word matches only in lower case, the case
// of every listed word.
bool is_listed(std::string_view word) { return std::binary_search(SORTED_WORDS.begin(), SORTED_WORDS.end(), word); }

// The stem with one letter after it, in a buffer of the caller.
bool is_listed_with(std::string_view stem, char letter) {
    // The stem comes from a word of at most MAX_ENGLISH_LENGTH letters minus a suffix of at least
    // one letter, so the stem plus one letter always fits.
    std::array<char, MAX_ENGLISH_LENGTH + 1> buffer{};
    std::copy(stem.begin(), stem.end(), buffer.begin());
    buffer[stem.size()] = letter;
    return is_listed({buffer.data(), stem.size() + 1});
}

// These are the suffixes that may have swallowed the stem's final e. For example, "arranged" has
// no listed stem "arrang", but "arrang" + 'e' gives the listed "arrange".
bool suffix_takes_e(std::string_view suffix) {
    return suffix == "ed" || suffix == "er" || suffix == "al" || suffix == "ing" || suffix == "ers";
}

// For example, with "worried", "ied" leaves "worr", and "worr" + 'y' gives the listed "worry".
bool suffix_takes_y(std::string_view suffix) { return suffix == "ies" || suffix == "ied"; }

// Every suffix the word ends with is tried, and any hit returns true. For "worried", "ed" fails on
// both "worri" and "worrie", "d" fails on "worrie", and "ied" succeeds with "worry". A one-letter
// word like "s" leaves an empty stem, which is never listed.
bool is_listed_with_suffix(std::string_view word) {
    for (std::string_view suffix : SUFFIXES_IN_ORDER) {
        if (!word.ends_with(suffix)) continue;
        const std::string_view stem = word.substr(0, word.size() - suffix.size());
        if (is_listed(stem)) return true;
        if (suffix_takes_e(suffix) && is_listed_with(stem, 'e')) return true;
        if (suffix_takes_y(suffix) && is_listed_with(stem, 'y')) return true;
    }
    return false;
}

}  // namespace

// These are the exported copies, in stored order. Lookups never read them, only SORTED_WORDS.
const std::array<std::string_view, 278> ENGLISH_WORDS = WORDS_IN_STORED_ORDER;
const std::array<std::string_view, 15> ENGLISH_SUFFIXES = SUFFIXES_IN_ORDER;

bool is_english_word(std::u32string_view word) {
    // A longer word cannot match and would overrun the buffer below.
    if (word.size() > MAX_ENGLISH_LENGTH) return false;
    std::array<char, MAX_ENGLISH_LENGTH> buffer{};
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Every listed word is ASCII.
        if (!is_ascii(word[i])) return false;
        // The ASCII check above makes the cast to char lossless, and lowering lets "Access" match
        // "access".
        buffer[i] = to_lower_ascii(static_cast<char>(word[i]));
    }
    // An empty word gives an empty view, which matches neither the list nor any suffix, so the
    // result is false.
    const std::string_view lower{buffer.data(), word.size()};
    return is_listed(lower) || is_listed_with_suffix(lower);
}

}  // namespace quillon
