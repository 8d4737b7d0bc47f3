// What each key means in each input method.
//
//   key_action (method, key): the engine action of a typed key, or nothing
//   (an ordinary character, added as typed). Actions:
//     f s r x j   tones huyền, sắc, hỏi, ngã, nặng     z   clear the tone
//     ^ ( +       circumflex, breve, horn                -   đ (VNI 9)
//     a e o w d   the letter, with its doubling/mark rules
//     [ ]         Telex 2: insert ơ, ư ({ and } too)
//     any other lower-case letter: an ordinary letter (Telex, Telex 2).
//   tone_of_action (action): the Tone of f s r x j.
// Table lookups only; no allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "settings/settings.h"
#include "vnsyllable/tone_table.h"

namespace quillon {

// The engine actions, by what they do in the word walk.
inline constexpr char32_t NO_ACTION = 0;                // an ordinary character, added as typed
inline constexpr char32_t ACTION_HUYEN = U'f';          // tone huyền
inline constexpr char32_t ACTION_SAC = U's';            // tone sắc
inline constexpr char32_t ACTION_HOI = U'r';            // tone hỏi
inline constexpr char32_t ACTION_NGA = U'x';            // tone ngã
inline constexpr char32_t ACTION_NANG = U'j';           // tone nặng
inline constexpr char32_t ACTION_CLEAR_TONE = U'z';     // drops the pending tone
inline constexpr char32_t ACTION_CIRCUMFLEX = U'^';     // â ê ô
inline constexpr char32_t ACTION_BREVE = U'(';          // ă
inline constexpr char32_t ACTION_HORN = U'+';           // ơ ư
inline constexpr char32_t ACTION_STROKE = U'-';         // đ (VNI 9)
inline constexpr char32_t ACTION_A = U'a';              // a; doubled, â
inline constexpr char32_t ACTION_E = U'e';              // e; doubled, ê
inline constexpr char32_t ACTION_O = U'o';              // o; doubled, ô
inline constexpr char32_t ACTION_W = U'w';              // w: breve or horn; in Telex alone, ư
inline constexpr char32_t ACTION_D = U'd';              // d; doubled or later in the word, đ
inline constexpr char32_t ACTION_INSERT_O_HORN = U'[';  // Telex 2: inserts ơ
inline constexpr char32_t ACTION_INSERT_U_HORN = U']';  // Telex 2: inserts ư

std::optional<char32_t> key_action(InputMethod method, char32_t key);

namespace key_action_tables {

// The actions of the ASCII keys in each input method, indexed by method and key.
using AsciiActions = std::array<std::array<char32_t, 0x80>, 4>;

inline constexpr AsciiActions ASCII_ACTIONS = [] {
    AsciiActions table{};
    constexpr std::size_t TELEX = static_cast<std::size_t>(InputMethod::Telex);
    constexpr std::size_t TELEX2 = static_cast<std::size_t>(InputMethod::Telex2);
    constexpr std::size_t VNI = static_cast<std::size_t>(InputMethod::Vni);
    constexpr std::size_t VIQR = static_cast<std::size_t>(InputMethod::Viqr);
    // Telex reads every letter as itself, in lower case.
    for (char32_t letter = U'a'; letter <= U'z'; ++letter) {
        table[TELEX][letter] = letter;
        table[TELEX][letter - 32] = letter;
    }
    table[TELEX2] = table[TELEX];
    // Telex 2: the brackets insert ơ and ư, the braces their capitals.
    table[TELEX2]['['] = ACTION_INSERT_O_HORN;
    table[TELEX2][']'] = ACTION_INSERT_U_HORN;
    table[TELEX2]['{'] = ACTION_INSERT_O_HORN;
    table[TELEX2]['}'] = ACTION_INSERT_U_HORN;
    constexpr char32_t VNI_DIGITS[] = {
        ACTION_CLEAR_TONE, ACTION_SAC,        ACTION_HUYEN, ACTION_HOI,   ACTION_NGA,
        ACTION_NANG,       ACTION_CIRCUMFLEX, ACTION_HORN,  ACTION_BREVE, ACTION_STROKE,
    };
    for (std::size_t digit = 0; digit < 10; ++digit) table[VNI]['0' + digit] = VNI_DIGITS[digit];
    table[VIQR]['\''] = ACTION_SAC;
    table[VIQR]['('] = ACTION_BREVE;
    table[VIQR]['*'] = ACTION_HORN;
    table[VIQR]['+'] = ACTION_HORN;
    table[VIQR]['.'] = ACTION_NANG;
    table[VIQR]['?'] = ACTION_HOI;
    table[VIQR]['^'] = ACTION_CIRCUMFLEX;
    table[VIQR]['`'] = ACTION_HUYEN;
    table[VIQR]['~'] = ACTION_NGA;
    table[VIQR]['D'] = ACTION_D;
    table[VIQR]['d'] = ACTION_D;
    return table;
}();

}  // namespace key_action_tables

// The same with NO_ACTION for none: the word walk asks it for every key, and
// ASCII keys answer from a table inline.
char32_t action_of_key_beyond_ascii(InputMethod method, char32_t key);
inline char32_t action_of_key(InputMethod method, char32_t key) {
    const auto row = static_cast<std::size_t>(method);
    if (key < 0x80 && row < key_action_tables::ASCII_ACTIONS.size()) {
        return key_action_tables::ASCII_ACTIONS[row][key];
    }
    return action_of_key_beyond_ascii(method, key);
}

namespace key_action_tables {

inline constexpr std::uint8_t NOT_A_TONE = 0xFF;

// The tone of each tone action, NOT_A_TONE for the other characters.
inline constexpr std::array<std::uint8_t, 0x80> TONE_OF_ACTION = [] {
    std::array<std::uint8_t, 0x80> table{};
    table.fill(NOT_A_TONE);
    table[ACTION_HUYEN] = TONE_HUYEN;
    table[ACTION_SAC] = TONE_SAC;
    table[ACTION_HOI] = TONE_HOI;
    table[ACTION_NGA] = TONE_NGA;
    table[ACTION_NANG] = TONE_NANG;
    return table;
}();

}  // namespace key_action_tables

// Read from a table: a switch here is a jump through a table of addresses,
// which the processor often mistakes when the tone keys vary.
constexpr std::optional<Tone> tone_of_action(char32_t action) {
    if (action >= key_action_tables::TONE_OF_ACTION.size()) return std::nullopt;
    const std::uint8_t tone = key_action_tables::TONE_OF_ACTION[action];
    if (tone == key_action_tables::NOT_A_TONE) return std::nullopt;
    return tone;
}

}  // namespace quillon
