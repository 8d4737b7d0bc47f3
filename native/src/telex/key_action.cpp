#include "telex/key_action.h"

#include <array>
#include <string_view>

#include "text/chars.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {
namespace {

// Telex reads every letter as itself; letters of other scripts included, so
// that they reach the word as ordinary letters.
char32_t letter_action(char32_t key) {
    if (is_ascii_letter(key)) return to_lower_vn(key);
    if (key >= 0xAA && is_alphabetic(key)) return to_lower_vn(key);
    return NO_ACTION;
}

// Telex 2, U+005B to U+007D: the brackets insert ơ and ư, the braces their capitals.
constexpr char32_t TELEX2_FIRST = 0x5B;
constexpr std::array<char32_t, 35> TELEX2_SIGNS = [] {
    std::array<char32_t, 35> table{};
    table['[' - TELEX2_FIRST] = ACTION_INSERT_O_HORN;
    table[']' - TELEX2_FIRST] = ACTION_INSERT_U_HORN;
    table['{' - TELEX2_FIRST] = ACTION_INSERT_O_HORN;
    table['}' - TELEX2_FIRST] = ACTION_INSERT_U_HORN;
    return table;
}();

// Indexed by the digit.
constexpr std::array<char32_t, 10> VNI_DIGITS = {
    ACTION_CLEAR_TONE, ACTION_SAC, ACTION_HUYEN, ACTION_HOI, ACTION_NGA,
    ACTION_NANG, ACTION_CIRCUMFLEX, ACTION_HORN, ACTION_BREVE, ACTION_STROKE,
};

// VIQR, U+0027 to U+007E.
constexpr char32_t VIQR_FIRST = 0x27;
constexpr std::array<char32_t, 88> VIQR_SIGNS = [] {
    std::array<char32_t, 88> table{};
    table['\'' - VIQR_FIRST] = ACTION_SAC;
    table['(' - VIQR_FIRST] = ACTION_BREVE;
    table['*' - VIQR_FIRST] = ACTION_HORN;
    table['+' - VIQR_FIRST] = ACTION_HORN;
    table['.' - VIQR_FIRST] = ACTION_NANG;
    table['?' - VIQR_FIRST] = ACTION_HOI;
    table['^' - VIQR_FIRST] = ACTION_CIRCUMFLEX;
    table['`' - VIQR_FIRST] = ACTION_HUYEN;
    table['~' - VIQR_FIRST] = ACTION_NGA;
    table['D' - VIQR_FIRST] = ACTION_D;
    table['d' - VIQR_FIRST] = ACTION_D;
    return table;
}();

template <std::size_t N>
char32_t from_table(const std::array<char32_t, N>& table, char32_t first, char32_t key) {
    if (key < first || key - first >= N) return NO_ACTION;
    return table[key - first];
}

}  // namespace

char32_t action_of_key_beyond_letters(InputMethod method, char32_t key) {
    switch (method) {
        case InputMethod::Telex:
            return letter_action(key);
        case InputMethod::Telex2:
            if (const char32_t letter = letter_action(key); letter != NO_ACTION) return letter;
            return from_table(TELEX2_SIGNS, TELEX2_FIRST, key);
        case InputMethod::Vni:
            if (is_ascii_digit(key)) return VNI_DIGITS[key - '0'];
            return NO_ACTION;
        case InputMethod::Viqr:
            return from_table(VIQR_SIGNS, VIQR_FIRST, key);
    }
    return NO_ACTION;
}

std::optional<char32_t> key_action(InputMethod method, char32_t key) {
    const char32_t action = action_of_key(method, key);
    if (action == NO_ACTION) return std::nullopt;
    return action;
}

std::optional<Tone> tone_of_action(char32_t action) {
    switch (action) {
        case ACTION_HUYEN: return TONE_HUYEN;
        case ACTION_SAC: return TONE_SAC;
        case ACTION_HOI: return TONE_HOI;
        case ACTION_NGA: return TONE_NGA;
        case ACTION_NANG: return TONE_NANG;
        default: return std::nullopt;
    }
}

}  // namespace quillon
