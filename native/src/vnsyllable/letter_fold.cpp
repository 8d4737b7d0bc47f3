#include "vnsyllable/letter_fold.h"

#include <algorithm>
#include <array>

#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/full_case.h"

namespace quillon {
namespace {

struct TonedVowel {
    char32_t letter = 0;  // 0: no toned vowel
    Tone tone = 0;
};

// The 60 toned vowels lie in three places: Latin-1 (à to ý), Latin
// Extended-A (ĩ and ũ) and Latin Extended Additional (ạ to ỹ). Each place has
// a table indexed by code point, so a letter is found without a search.
template <std::size_t N>
struct TonedRange {
    char32_t first;
    std::array<TonedVowel, N> vowels;
};

template <std::size_t N>
constexpr TonedRange<N> toned_range(char32_t first) {
    TonedRange<N> range{first, {}};
    for (std::size_t row = 0; row < VOWEL_LETTERS.size(); ++row) {
        for (std::size_t tone = 0; tone < TONE_COUNT; ++tone) {
            const char32_t toned = TONE_TABLE[row][tone];
            if (toned >= first && toned - first < N) {
                range.vowels[toned - first] = {VOWEL_LETTERS[row], static_cast<Tone>(tone)};
            }
        }
    }
    return range;
}

constexpr auto LATIN1_TONED = toned_range<0x20>(0xE0);
constexpr auto EXTENDED_A_TONED = toned_range<0x41>(0x129);
constexpr auto ADDITIONAL_TONED = toned_range<0x5A>(0x1EA0);

template <std::size_t N>
constexpr std::size_t count_toned(const TonedRange<N>& range) {
    return static_cast<std::size_t>(
        std::count_if(range.vowels.begin(), range.vowels.end(), [](const TonedVowel& v) { return v.letter != 0; }));
}
static_assert(count_toned(LATIN1_TONED) + count_toned(EXTENDED_A_TONED) + count_toned(ADDITIONAL_TONED) ==
              VOWEL_LETTERS.size() * TONE_COUNT);

template <std::size_t N>
const TonedVowel* lookup_toned(const TonedRange<N>& range, char32_t c) {
    if (c < range.first || c - range.first >= N) return nullptr;
    const TonedVowel& vowel = range.vowels[c - range.first];
    return vowel.letter != 0 ? &vowel : nullptr;
}

const TonedVowel* find_toned(char32_t c) {
    if (c < LATIN1_TONED.first) return nullptr;
    if (c < 0x100) return lookup_toned(LATIN1_TONED, c);
    if (c < ADDITIONAL_TONED.first) return lookup_toned(EXTENDED_A_TONED, c);
    return lookup_toned(ADDITIONAL_TONED, c);
}

// Vietnamese is written in Latin-1, Latin Extended-A, the two horned letters
// of Latin Extended-B and Latin Extended Additional. Within those blocks the
// case pairs follow two regular patterns, so every letter of a Vietnamese
// word maps without a lookup in the Unicode tables:
//   U+00C0..U+00DE, except the sign ×, are capitals of the letter 0x20 above;
//   in the paired runs a capital is even and its small letter follows it.
// Ơ ơ and Ư ư are paired too, but Ư sits on an odd code point.
constexpr char32_t CAPITAL_O_HORN = 0x1A0;
constexpr char32_t SMALL_O_HORN = 0x1A1;
constexpr char32_t CAPITAL_U_HORN = 0x1AF;
constexpr char32_t SMALL_U_HORN = 0x1B0;
// İ is the one letter whose lower-case form is two characters: it stays.
constexpr char32_t CAPITAL_I_WITH_DOT = 0x130;

bool is_latin1_capital(char32_t c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7; }

bool in_paired_run(char32_t c) {
    return (c >= 0x100 && c <= 0x12F) || (c >= 0x14A && c <= 0x177) || (c >= 0x1E00 && c <= 0x1E95) ||
           (c >= 0x1EA0 && c <= 0x1EFF);
}

}  // namespace

char32_t to_lower_beyond_ascii(char32_t c) {
    if (c < 0x100) return is_latin1_capital(c) ? c + 0x20 : c;
    if (in_paired_run(c)) return c | 1;
    switch (c) {
        case CAPITAL_O_HORN: return SMALL_O_HORN;
        case CAPITAL_U_HORN: return SMALL_U_HORN;
        case SMALL_O_HORN:
        case SMALL_U_HORN:
        case CAPITAL_I_WITH_DOT: return c;
        default: return to_lower(c);
    }
}

char32_t to_upper_vn(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // Latin-1 small letters sit 0x20 above their capitals; ß, whose capital is
    // two letters, stays. µ and ÿ have capitals elsewhere: the general path.
    if (c >= 0xE0 && c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
    if (c >= 0xC0 && c <= 0xDF) return c;
    if (in_paired_run(c)) return c & ~char32_t{1};
    switch (c) {
        case SMALL_O_HORN: return CAPITAL_O_HORN;
        case SMALL_U_HORN: return CAPITAL_U_HORN;
        case CAPITAL_O_HORN:
        case CAPITAL_U_HORN: return c;
        default: break;
    }
    // A letter whose upper case is several characters (ß) stays as it is.
    if (!multi_char_upper(c).empty()) return c;
    return to_upper(c);
}

bool is_upper_vn(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    if (c < 0xC0) return false;
    if (c < 0x100) return is_latin1_capital(c);
    if (in_paired_run(c)) return (c & 1) == 0;
    if (c == CAPITAL_O_HORN || c == CAPITAL_U_HORN) return true;
    if (c == SMALL_O_HORN || c == SMALL_U_HORN) return false;
    return is_upper(c);
}

char32_t in_case_of_beyond_ascii(char32_t letter, char32_t model) {
    return is_upper_vn(model) ? to_upper_vn(letter) : to_lower_vn(letter);
}

Word lowercase_vn(std::u32string_view word) {
    Word out;
    for (char32_t c : word) out.push_back(to_lower_vn(c));
    return out;
}

char32_t strip_tone_char(char32_t c) {
    const TonedVowel* toned = find_toned(c);
    return toned ? toned->letter : c;
}

std::optional<Tone> tone_of(char32_t c) {
    const TonedVowel* toned = find_toned(c);
    if (!toned) return std::nullopt;
    return toned->tone;
}

Word strip_tone(std::u32string_view word) {
    Word out;
    for (char32_t c : word) out.push_back(strip_tone_char(c));
    return out;
}

char32_t fold_beyond_ascii(char32_t c) { return strip_tone_char(to_lower_beyond_ascii(c)); }

std::optional<char32_t> first_toned_vowel(std::u32string_view word) {
    for (char32_t c : word) {
        if (find_toned(c)) return c;
    }
    return std::nullopt;
}

char32_t base_vowel(char32_t c) {
    const char32_t folded = fold_letter(c);
    return folded == U'ư' ? U'u' : folded;
}

bool eq_ignoring_tone(std::string_view a, std::string_view b) {
    std::size_t pos_a = 0;
    std::size_t pos_b = 0;
    while (pos_a < a.size() && pos_b < b.size()) {
        if (base_vowel(next_utf8(a, pos_a)) != base_vowel(next_utf8(b, pos_b))) return false;
    }
    return pos_a == a.size() && pos_b == b.size();
}

bool is_marked_letter(char32_t folded) {
    switch (folded) {
        case U'â':
        case U'ê':
        case U'ô':
        case U'ă':
        case U'ơ':
        case U'ư': return true;
        default: return false;
    }
}

}  // namespace quillon
