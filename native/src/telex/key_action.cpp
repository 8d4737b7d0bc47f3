#include "telex/key_action.h"

#include <array>
#include <string_view>

#include "text/chars.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {
namespace {

// Telex reads every letter as itself; letters of other scripts included, so
// that they reach the word as ordinary letters.
std::optional<char32_t> letter_action(char32_t key) {
    if (is_ascii_letter(key)) return to_lower_vn(key);
    if (key >= 0xAA && is_alphabetic(key)) return to_lower_vn(key);
    return std::nullopt;
}

// Telex 2, U+005B to U+007D: the brackets insert ơ and ư, the braces their capitals.
constexpr char32_t TELEX2_FIRST = 0x5B;
constexpr std::array<char, 35> TELEX2_SIGNS = [] {
    std::array<char, 35> table{};
    table['[' - TELEX2_FIRST] = '[';
    table[']' - TELEX2_FIRST] = ']';
    table['{' - TELEX2_FIRST] = '[';
    table['}' - TELEX2_FIRST] = ']';
    return table;
}();

constexpr std::string_view VNI_DIGITS = "zsfrxj^+(-";

// VIQR, U+0027 to U+007E.
constexpr char32_t VIQR_FIRST = 0x27;
constexpr std::array<char, 88> VIQR_SIGNS = [] {
    std::array<char, 88> table{};
    table['\'' - VIQR_FIRST] = 's';
    table['(' - VIQR_FIRST] = '(';
    table['*' - VIQR_FIRST] = '+';
    table['+' - VIQR_FIRST] = '+';
    table['.' - VIQR_FIRST] = 'j';
    table['?' - VIQR_FIRST] = 'r';
    table['^' - VIQR_FIRST] = '^';
    table['`' - VIQR_FIRST] = 'f';
    table['~' - VIQR_FIRST] = 'x';
    table['D' - VIQR_FIRST] = 'd';
    table['d' - VIQR_FIRST] = 'd';
    return table;
}();

template <std::size_t N>
std::optional<char32_t> from_table(const std::array<char, N>& table, char32_t first, char32_t key) {
    if (key < first || key - first >= N || table[key - first] == 0) return std::nullopt;
    return static_cast<char32_t>(table[key - first]);
}

}  // namespace

std::optional<char32_t> key_action(InputMethod method, char32_t key) {
    switch (method) {
        case InputMethod::Telex:
            return letter_action(key);
        case InputMethod::Telex2:
            if (auto letter = letter_action(key)) return letter;
            return from_table(TELEX2_SIGNS, TELEX2_FIRST, key);
        case InputMethod::Vni:
            if (is_ascii_digit(key)) return static_cast<char32_t>(VNI_DIGITS[key - '0']);
            return std::nullopt;
        case InputMethod::Viqr:
            return from_table(VIQR_SIGNS, VIQR_FIRST, key);
    }
    return std::nullopt;
}

std::optional<Tone> tone_of_action(char32_t action) {
    switch (action) {
        case U'f': return TONE_HUYEN;
        case U's': return TONE_SAC;
        case U'r': return TONE_HOI;
        case U'x': return TONE_NGA;
        case U'j': return TONE_NANG;
        default: return std::nullopt;
    }
}

}  // namespace quillon
