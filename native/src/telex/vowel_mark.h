// Vowel marks: putting a circumflex, breve or horn on the right vowel.
//
//   apply_mark (word, action): action is one of a e o ^ ( + w; marks the
//     proper vowel of the word's last vowel run so that the word stays a valid
//     syllable; true when a vowel was marked. A tone on the marked vowel is
//     dropped. Words longer than 16 characters are refused.
//   marked_letter (action, folded): the marked vowel that one of those
//     actions makes of a vowel with this fold (toneless, lower case), if any.
//   set_char_checked (word, index, letter): writes the lower-case marked letter
//     (in the case of the character it replaces) and puts the old character
//     back when the word is then no valid syllable; returns that validity.
// apply_mark and set_char_checked change the characters of the word in place,
// never its length.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "telex/key_action.h"

namespace quillon {

inline constexpr std::size_t MAX_MARK_WORD_LENGTH = 16;

bool apply_mark(std::span<char32_t> word, char32_t action);
bool set_char_checked(std::span<char32_t> word, std::size_t index, char32_t letter);

// Asked on every mark key, so inlined into the word walk.
constexpr std::optional<char32_t> marked_letter(char32_t action, char32_t folded) {
    switch (action) {
        case ACTION_A: return folded == U'a' ? std::optional<char32_t>(U'â') : std::nullopt;
        case ACTION_E: return folded == U'e' ? std::optional<char32_t>(U'ê') : std::nullopt;
        case ACTION_O: return folded == U'o' ? std::optional<char32_t>(U'ô') : std::nullopt;
        case ACTION_CIRCUMFLEX:
            if (folded == U'a') return U'â';
            if (folded == U'e') return U'ê';
            if (folded == U'o') return U'ô';
            return std::nullopt;
        case ACTION_BREVE: return folded == U'a' ? std::optional<char32_t>(U'ă') : std::nullopt;
        case ACTION_HORN:
        case ACTION_W:
            if (folded == U'u') return U'ư';
            if (folded == U'o') return U'ơ';
            if (folded == U'a' && action == ACTION_W) return U'ă';
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace quillon
