#include "vnsyllable/syllable.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>

#include "text/utf.h"
#include "vnsyllable/letter_code.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/tone_table.h"

namespace quillon {

constexpr std::array<std::string_view, 27> ONSETS = {
    "b",   "c",  "ch", "d",  "g", "gh", "gi", "h", "k",  "kh", "l", "m", "n", "ng",
    "ngh", "nh", "p",  "ph", "q", "r",  "s",  "t", "th", "tr", "v", "x", "đ",
};

constexpr std::array<std::string_view, 196> RHYMES = {
    "a",    "ac",  "ach",  "ai",   "am",   "an",   "ang",  "anh", "ao",   "ap",   "at",   "au",   "ay",   "e",
    "ec",   "em",  "en",   "eng",  "eo",   "ep",   "et",   "i",   "ia",   "ich",  "im",   "in",   "inh",  "ip",
    "it",   "iu",  "iêc",  "iêm",  "iên",  "iêng", "iêp",  "iêt", "iêu",  "o",    "oa",   "oac",  "oach", "oai",
    "oam",  "oan", "oang", "oanh", "oao",  "oap",  "oat",  "oay", "oc",   "oe",   "oec",  "oem",  "oen",  "oeng",
    "oeo",  "oet", "oi",   "om",   "on",   "ong",  "oo",   "ooc", "oong", "op",   "ot",   "oăc",  "oăm",  "oăn",
    "oăng", "oăp", "oăt",  "u",    "ua",   "uac",  "uach", "uai", "uam",  "uan",  "uang", "uanh", "uao",  "uap",
    "uat",  "uau", "uay",  "uc",   "ue",   "uem",  "uen",  "ueo", "uet",  "ui",   "um",   "un",   "ung",  "up",
    "ut",   "uy",  "uya",  "uych", "uyn",  "uynh", "uyp",  "uyt", "uyu",  "uyên", "uyêt", "uân",  "uâng", "uât",
    "uây",  "uê",  "uêc",  "uêch", "uên",  "uêng", "uênh", "uêt", "uêu",  "uôc",  "uôi",  "uôm",  "uôn",  "uông",
    "uôt",  "uăc", "uăm",  "uăn",  "uăng", "uăt",  "uơ",   "y",   "yêm",  "yên",  "yêng", "yêt",  "yêu",  "âc",
    "âm",   "ân",  "âng",  "âp",   "ât",   "âu",   "ây",   "ê",   "êc",   "êch",  "êm",   "ên",   "êng",  "ênh",
    "êp",   "êt",  "êu",   "ô",    "ôc",   "ôi",   "ôm",   "ôn",  "ông",  "ôp",   "ôt",   "ôôc",  "ôông", "ăc",
    "ăm",   "ăn",  "ăng",  "ăp",   "ăt",   "ơ",    "ơi",   "ơm",  "ơn",   "ơp",   "ơt",   "ư",    "ưa",   "ưc",
    "ưi",   "ưm",  "ưn",   "ưng",  "ưt",   "ưu",   "ươc",  "ươi", "ươm",  "ươn",  "ương", "ươp",  "ươt",  "ươu",
};

// Binary search needs the byte order (char_traits<char> compares as unsigned).
static_assert(std::is_sorted(ONSETS.begin(), ONSETS.end()));
static_assert(std::is_sorted(RHYMES.begin(), RHYMES.end()));

namespace {

// A short UTF-8 text in a fixed buffer with room for a syllable's 12
// characters at their longest. Table entries hold no character beyond three
// bytes, so a text with one matches none.
class ShortText {
public:
    // At most MAX_SYLLABLE_LENGTH characters are appended.
    void append(char32_t c) {
        // Most folded letters are ASCII: they skip the general encoder.
        if (c < 0x80) {
            bytes_[size_++] = static_cast<char>(c);
        } else {
            size_ += encode_utf8(c, std::span<char, 4>(bytes_.data() + size_, 4));
        }
    }
    std::string_view view() const { return {bytes_.data(), size_}; }

private:
    std::array<char, 4 * MAX_SYLLABLE_LENGTH> bytes_;
    std::size_t size_ = 0;
};

// A word folded for the tables and split into onset and rhyme.
struct Split {
    std::array<char32_t, MAX_SYLLABLE_LENGTH> folded{};
    std::size_t length = 0;
    std::size_t rhyme_start = 0;  // == length when the word has no vowel letter
    bool has_vowel = false;
};

// `word` must hold 1 to MAX_SYLLABLE_LENGTH characters.
Split fold_and_split(std::u32string_view word) {
    Split split;
    split.length = word.size();
    for (std::size_t i = 0; i < word.size(); ++i) split.folded[i] = fold_letter(word[i]);
    const auto& f = split.folded;
    std::size_t k = 0;
    while (k < split.length && !is_vowel_letter(f[k])) ++k;
    split.has_vowel = k < split.length;
    // gi before another vowel is the onset (gia = gi + a); gi, gin keep i in the rhyme.
    if (k == 1 && f[0] == U'g' && split.length >= 3 && f[1] == U'i' && is_vowel_letter(f[2])) k = 2;
    split.rhyme_start = k;
    return split;
}

// Every onset and rhyme is at most 8 bytes of UTF-8. Packed into one integer,
// first byte highest and zero-padded, the texts keep their byte order (no
// entry holds a zero byte), so the tables are searched by comparing integers.
struct PackedText {
    std::uint64_t bits = 0;
    std::size_t length = 0;
};

constexpr std::size_t PACKED_BYTES = 8;

// A text longer than 8 bytes, or one holding a zero byte, does not pack: it
// is no entry and no leading part of one.
constexpr std::optional<PackedText> pack(std::string_view text) {
    if (text.size() > PACKED_BYTES) return std::nullopt;
    PackedText packed{0, text.size()};
    for (std::size_t i = 0; i < PACKED_BYTES; ++i) {
        const std::uint64_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (i < text.size() && byte == 0) return std::nullopt;
        packed.bits = packed.bits << 8 | byte;
    }
    return packed;
}

template <std::size_t N>
constexpr std::array<std::uint64_t, N> pack_table(const std::array<std::string_view, N>& table) {
    std::array<std::uint64_t, N> packed{};
    for (std::size_t i = 0; i < N; ++i) {
        // A table entry that does not pack stops the build here.
        packed[i] = pack(table[i]).value().bits;
    }
    return packed;
}

constexpr auto PACKED_ONSETS = pack_table(ONSETS);
constexpr auto PACKED_RHYMES = pack_table(RHYMES);

// The first `length` bytes of a packed text.
constexpr std::uint64_t leading_bytes_mask(std::size_t length) {
    return length == 0 ? 0 : ~std::uint64_t{0} << (8 * (PACKED_BYTES - length));
}

// The text is an entry of the sorted table or the leading part of one.
template <std::size_t N>
bool accepts_leading_part(const std::array<std::uint64_t, N>& table, std::string_view text) {
    const auto packed = pack(text);
    if (!packed) return false;
    const auto it = std::lower_bound(table.begin(), table.end(), packed->bits);
    return it != table.end() && (*it & leading_bytes_mask(packed->length)) == packed->bits;
}

template <std::size_t N>
bool contains(const std::array<std::uint64_t, N>& table, std::string_view text) {
    const auto packed = pack(text);
    return packed && std::binary_search(table.begin(), table.end(), packed->bits);
}

bool vowel_follows_final(const Split& split) {
    std::size_t i = split.rhyme_start;
    while (i < split.length && is_vowel_letter(split.folded[i])) ++i;
    for (; i < split.length; ++i) {
        if (is_vowel_letter(split.folded[i])) return true;
    }
    return false;
}

bool ends_in_stop(std::string_view rhyme) {
    if (rhyme.ends_with("ch")) return true;
    const char last = rhyme.back();
    return last == 'c' || last == 'p' || last == 't';
}

bool is_sac_or_nang(char32_t toned) {
    const auto tone = tone_of(toned);
    return tone && (*tone == TONE_SAC || *tone == TONE_NANG);
}

struct SyllableParts {
    ShortText onset;
    ShortText rhyme;
};

// Fills the onset and rhyme of a word with a vowel and tells whether they can
// begin a syllable; both checks start here, so a whole word is split and
// looked up only once.
bool leading_parts(const Split& split, SyllableParts& parts) {
    if (vowel_follows_final(split)) return false;
    for (std::size_t i = 0; i < split.rhyme_start; ++i) parts.onset.append(split.folded[i]);
    for (std::size_t i = split.rhyme_start; i < split.length; ++i) parts.rhyme.append(split.folded[i]);
    const std::string_view onset = parts.onset.view();
    const std::string_view rhyme = parts.rhyme.view();
    if (!onset.empty() && !accepts_leading_part(PACKED_ONSETS, onset)) return false;
    if (!accepts_leading_part(PACKED_RHYMES, rhyme)) return false;
    return oe_rhyme_allowed(onset, rhyme);
}

// --- validity by table lookups ------------------------------------------------
// Asked several times per key, validity walks the onset and the rhyme
// through two letter tries built from the tables at compile time: one
// lookup per letter, no text built and no search.

// The letter codes of a table entry: ASCII and two-byte UTF-8 letters only.
struct EntryLetters {
    std::array<LetterCode, 8> codes{};
    std::size_t length = 0;
};

constexpr EntryLetters entry_letters(std::string_view entry) {
    EntryLetters letters;
    for (std::size_t i = 0; i < entry.size();) {
        const auto lead = static_cast<unsigned char>(entry[i]);
        char32_t c = lead;
        if (lead >= 0x80) {
            c = static_cast<char32_t>((lead & 0x1F) << 6 | (static_cast<unsigned char>(entry[i + 1]) & 0x3F));
            i += 2;
        } else {
            i += 1;
        }
        letters.codes[letters.length++] = letter_code(c);
    }
    return letters;
}

// Node 0 is the empty text; a zero link means that no entry begins so. A
// link holds where the row of its node begins in `next` (the node times
// LETTER_CODES), so that a step of a walk is one addition and one load.
template <std::size_t NODES>
struct LetterTrie {
    std::array<std::uint16_t, NODES * LETTER_CODES> next{};
    std::array<bool, NODES> marked{};
};

// The row of a node, and the node of a row.
constexpr std::size_t trie_row(std::size_t node) { return node * LETTER_CODES; }
constexpr std::size_t trie_node(std::size_t row) { return row / LETTER_CODES; }

constexpr std::size_t MAX_TRIE_NODES = 1024;
static_assert(trie_row(MAX_TRIE_NODES) <= 0x10000, "every row fits a link");

template <std::size_t NODES, std::size_t N>
constexpr std::size_t insert_entries(LetterTrie<NODES>& trie, const std::array<std::string_view, N>& table) {
    std::size_t nodes = 1;
    for (std::string_view entry : table) {
        const EntryLetters letters = entry_letters(entry);
        std::size_t row = 0;
        for (std::size_t i = 0; i < letters.length; ++i) {
            auto& link = trie.next[row + letters.codes[i]];
            if (link == 0) link = static_cast<std::uint16_t>(trie_row(nodes++));
            row = link;
        }
    }
    return nodes;
}

template <std::size_t N>
constexpr std::size_t trie_nodes(const std::array<std::string_view, N>& table) {
    LetterTrie<MAX_TRIE_NODES> trie{};
    return insert_entries(trie, table);
}

template <std::size_t NODES, std::size_t N>
constexpr LetterTrie<NODES> build_trie(const std::array<std::string_view, N>& table) {
    LetterTrie<NODES> trie{};
    insert_entries(trie, table);
    return trie;
}

// The row of the node of `letters` (letter codes), or 0 when no entry begins with them.
template <std::size_t NODES>
std::size_t walk_codes(const LetterTrie<NODES>& trie, std::span<const LetterCode> letters) {
    std::size_t row = 0;
    for (LetterCode code : letters) {
        row = trie.next[row + code];
        if (row == 0) return 0;
    }
    return row;
}

constexpr std::array<std::string_view, 8> OE_ONSETS = {"h", "l", "t", "x", "kh", "ng", "ch", "nh"};

constexpr auto ONSET_TRIE = [] {
    auto trie = build_trie<trie_nodes(ONSETS)>(ONSETS);
    // The onsets that take the rhymes beginning with o e.
    for (std::string_view onset : OE_ONSETS) {
        const EntryLetters letters = entry_letters(onset);
        std::size_t row = 0;
        for (std::size_t i = 0; i < letters.length; ++i) row = trie.next[row + letters.codes[i]];
        trie.marked[trie_node(row)] = true;
    }
    return trie;
}();
constexpr auto RHYME_TRIE = build_trie<trie_nodes(RHYMES)>(RHYMES);

// The toned vowel of the word, lower case; none when the word is level.
std::optional<char32_t> toned_vowel(std::u32string_view word) {
    for (char32_t c : word) {
        const char32_t lower = to_lower_vn(c);
        if (strip_tone_char(lower) != lower) return lower;
    }
    return std::nullopt;
}

}  // namespace

bool oe_rhyme_allowed(std::string_view onset, std::string_view rhyme) {
    if (!rhyme.starts_with("oe") || onset.empty()) return true;
    return std::find(OE_ONSETS.begin(), OE_ONSETS.end(), onset) != OE_ONSETS.end();
}

bool is_valid_syllable(std::u32string_view word) {
    if (word.size() > MAX_SYLLABLE_LENGTH) return false;
    // One pass folds each character straight to its letter code.
    std::array<LetterCode, MAX_SYLLABLE_LENGTH> codes{};
    std::uint32_t vowels = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        codes[i] = syllable_letter_code(word[i]);
        vowels |= static_cast<std::uint32_t>(is_vowel_code(codes[i])) << i;
    }
    return is_valid_syllable_codes(std::span<const LetterCode>(codes.data(), word.size()), vowels);
}

bool is_valid_syllable_codes(std::span<const LetterCode> codes, std::uint32_t vowels) {
    if (codes.size() > MAX_SYLLABLE_LENGTH) return false;
    if (vowels == 0) return true;
    const std::size_t length = codes.size();
    std::size_t rhyme_start = static_cast<std::size_t>(std::countr_zero(vowels));
    // gi before another vowel is the onset (gia = gi + a); gi, gin keep i in the rhyme.
    if (rhyme_start == 1 && codes[0] == letter_code(U'g') && length >= 3 && codes[1] == letter_code(U'i') &&
        (vowels >> 2 & 1) != 0) {
        rhyme_start = 2;
    }
    // The rhyme's vowels are one run at its start: no vowel after a final consonant.
    const std::uint32_t rhyme_vowels = vowels >> rhyme_start;
    if ((rhyme_vowels & (rhyme_vowels + 1)) != 0) return false;
    const std::size_t onset = walk_codes(ONSET_TRIE, codes.first(rhyme_start));
    if (rhyme_start > 0 && onset == 0) return false;
    if (walk_codes(RHYME_TRIE, codes.subspan(rhyme_start)) == 0) return false;
    const bool oe_rhyme = length - rhyme_start >= 2 && codes[rhyme_start] == letter_code(U'o') &&
                          codes[rhyme_start + 1] == letter_code(U'e');
    return !oe_rhyme || rhyme_start == 0 || ONSET_TRIE.marked[trie_node(onset)];
}

bool is_complete_word(std::u32string_view word) {
    if (word.empty() || word.size() > MAX_SYLLABLE_LENGTH) return false;
    const Split split = fold_and_split(word);
    if (!split.has_vowel) return false;
    SyllableParts parts;
    if (!leading_parts(split, parts)) return false;
    const std::string_view onset = parts.onset.view();
    const std::string_view rhyme = parts.rhyme.view();
    if (!onset.empty() && !contains(PACKED_ONSETS, onset)) return false;
    if (!contains(PACKED_RHYMES, rhyme)) return false;
    // ue, uem, uen, ueo, uet are written only after q (que, quen).
    if (rhyme.starts_with("ue") && onset != "q") return false;
    if (!ends_in_stop(rhyme)) return true;
    // A stop final takes only sắc or nặng.
    const auto toned = toned_vowel(word);
    return toned && is_sac_or_nang(*toned);
}

}  // namespace quillon
