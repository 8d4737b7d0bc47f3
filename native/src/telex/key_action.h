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

#include <optional>

#include "settings/settings.h"
#include "vnsyllable/tone_table.h"

namespace quillon {

// The engine actions, by what they do in the word walk.
inline constexpr char32_t NO_ACTION = 0;              // an ordinary character, added as typed
inline constexpr char32_t ACTION_HUYEN = U'f';        // tone huyền
inline constexpr char32_t ACTION_SAC = U's';          // tone sắc
inline constexpr char32_t ACTION_HOI = U'r';          // tone hỏi
inline constexpr char32_t ACTION_NGA = U'x';          // tone ngã
inline constexpr char32_t ACTION_NANG = U'j';         // tone nặng
inline constexpr char32_t ACTION_CLEAR_TONE = U'z';   // drops the pending tone
inline constexpr char32_t ACTION_CIRCUMFLEX = U'^';   // â ê ô
inline constexpr char32_t ACTION_BREVE = U'(';        // ă
inline constexpr char32_t ACTION_HORN = U'+';         // ơ ư
inline constexpr char32_t ACTION_STROKE = U'-';       // đ (VNI 9)
inline constexpr char32_t ACTION_A = U'a';            // a; doubled, â
inline constexpr char32_t ACTION_E = U'e';            // e; doubled, ê
inline constexpr char32_t ACTION_O = U'o';            // o; doubled, ô
inline constexpr char32_t ACTION_W = U'w';            // w: breve or horn; in Telex alone, ư
inline constexpr char32_t ACTION_D = U'd';            // d; doubled or later in the word, đ
inline constexpr char32_t ACTION_INSERT_O_HORN = U'['; // Telex 2: inserts ơ
inline constexpr char32_t ACTION_INSERT_U_HORN = U']'; // Telex 2: inserts ư

std::optional<char32_t> key_action(InputMethod method, char32_t key);
// The same with NO_ACTION for none: the word walk asks it for every key,
// and the ASCII letters of Telex and Telex 2 (themselves) answer inline.
char32_t action_of_key_beyond_letters(InputMethod method, char32_t key);
inline char32_t action_of_key(InputMethod method, char32_t key) {
    const bool telex = method == InputMethod::Telex || method == InputMethod::Telex2;
    if (telex && ((key >= U'a' && key <= U'z') || (key >= U'A' && key <= U'Z'))) return key | 0x20;
    return action_of_key_beyond_letters(method, key);
}
std::optional<Tone> tone_of_action(char32_t action);

}  // namespace quillon
