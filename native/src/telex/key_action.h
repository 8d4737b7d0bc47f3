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

std::optional<char32_t> key_action(InputMethod method, char32_t key);
std::optional<Tone> tone_of_action(char32_t action);

}  // namespace quillon
