#include "vnsyllable/letter_fold.h"

#include <algorithm>
#include <array>

#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/full_case.h"

namespace quillon {
namespace {

struct TonedVowel {
    char32_t toned;
    char32_t letter;
    Tone tone;
};

// TONE_TABLE inverted and sorted by the toned letter, for binary search.
constexpr std::array<TonedVowel, 60> make_toned_index() {
    std::array<TonedVowel, 60> index{};
    std::size_t n = 0;
    for (std::size_t row = 0; row < VOWEL_LETTERS.size(); ++row) {
        for (std::size_t tone = 0; tone < TONE_COUNT; ++tone) {
            index[n++] = {TONE_TABLE[row][tone], VOWEL_LETTERS[row], static_cast<Tone>(tone)};
        }
    }
    std::sort(index.begin(), index.end(), [](const TonedVowel& a, const TonedVowel& b) { return a.toned < b.toned; });
    return index;
}

constexpr auto TONED_INDEX = make_toned_index();

const TonedVowel* find_toned(char32_t c) {
    // Every toned vowel lies between à (U+00E0) and ỹ (U+1EF9).
    if (c < 0xE0 || c > 0x1EF9) return nullptr;
    const auto it = std::lower_bound(TONED_INDEX.begin(), TONED_INDEX.end(), c,
                                     [](const TonedVowel& v, char32_t key) { return v.toned < key; });
    return it != TONED_INDEX.end() && it->toned == c ? &*it : nullptr;
}

// The seven capitals the engine maps without asking Unicode, and their letters.
constexpr std::array<std::pair<char32_t, char32_t>, 7> MARKED_CAPITALS = {{
    {U'Â', U'â'}, {U'Ê', U'ê'}, {U'Ô', U'ô'}, {U'Ă', U'ă'}, {U'Đ', U'đ'}, {U'Ơ', U'ơ'}, {U'Ư', U'ư'},
}};

}  // namespace

char32_t to_lower_vn(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    for (const auto& [capital, letter] : MARKED_CAPITALS) {
        if (c == capital) return letter;
    }
    // İ is the one letter whose lower-case form is two characters: it stays.
    if (c == 0x130) return c;
    return to_lower(c);
}

char32_t to_upper_vn(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    for (const auto& [capital, letter] : MARKED_CAPITALS) {
        if (c == letter) return capital;
    }
    // A letter whose upper case is several characters (ß) stays as it is.
    if (!multi_char_upper(c).empty()) return c;
    return to_upper(c);
}

bool is_upper_vn(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return c >= 0xC0 && is_upper(c);
}

char32_t in_case_of(char32_t letter, char32_t model) {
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

char32_t fold_letter(char32_t c) { return strip_tone_char(to_lower_vn(c)); }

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

bool is_vowel_letter(char32_t folded) {
    switch (folded) {
        case U'a': case U'e': case U'i': case U'o': case U'u': case U'y':
        case U'â': case U'ê': case U'ô': case U'ă': case U'ơ': case U'ư':
            return true;
        default:
            return false;
    }
}

bool is_vowel(char32_t c) { return is_vowel_letter(fold_letter(c)); }

bool is_marked_letter(char32_t folded) {
    switch (folded) {
        case U'â': case U'ê': case U'ô': case U'ă': case U'ơ': case U'ư':
            return true;
        default:
            return false;
    }
}

}  // namespace quillon
