#include "telex/vowel_mark.h"

#include <optional>

#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

bool is_valid(std::span<char32_t> word) { return is_valid_syllable({word.data(), word.size()}); }

bool is_mark_action(char32_t action) {
    switch (action) {
        case ACTION_A:
        case ACTION_E:
        case ACTION_O:
        case ACTION_CIRCUMFLEX:
        case ACTION_BREVE:
        case ACTION_HORN:
        case ACTION_W: return true;
        default: return false;
    }
}

// The horn on both letters of uo (ươ), or on the o alone after q (quơ).
bool mark_horn_pair(std::span<char32_t> word, std::size_t run_start, std::size_t run_end) {
    for (std::size_t u = run_end; u-- > run_start;) {
        if (u + 1 > run_end || fold_letter(word[u]) != U'u' || fold_letter(word[u + 1]) != U'o') continue;
        const char32_t old_u = word[u];
        const char32_t old_o = word[u + 1];
        const bool after_q = u > 0 && to_lower_vn(word[u - 1]) == U'q';
        if (!after_q) word[u] = in_case_of(U'ư', old_u);
        word[u + 1] = in_case_of(U'ơ', old_o);
        if (is_valid(word)) return true;
        word[u] = old_u;
        word[u + 1] = old_o;
    }
    return false;
}

// The first vowel of the run, from its end, whose mark keeps the word valid.
bool mark_one_vowel(std::span<char32_t> word, std::size_t run_start, std::size_t run_last, char32_t action) {
    for (std::size_t i = run_last + 1; i-- > run_start;) {
        const auto letter = marked_letter(action, fold_letter(word[i]));
        if (letter && set_char_checked(word, i, *letter)) return true;
    }
    return false;
}

}  // namespace

bool set_char_checked(std::span<char32_t> word, std::size_t index, char32_t letter) {
    const char32_t old = word[index];
    word[index] = in_case_of(letter, old);
    const bool valid = is_valid(word);
    if (!valid) word[index] = old;
    return valid;
}

bool apply_mark(std::span<char32_t> word, char32_t action) {
    if (!is_mark_action(action) || word.empty() || word.size() > MAX_MARK_WORD_LENGTH) return false;

    std::size_t last = word.size();
    while (last > 0 && !is_vowel(word[last - 1])) --last;
    if (last == 0 || word.size() - last > 2) return false;
    const std::size_t run_last = last - 1;
    std::size_t run_start = run_last;
    while (run_start > 0 && is_vowel(word[run_start - 1])) --run_start;
    // A vowel before the run means a second syllable: no mark.
    for (std::size_t i = 0; i < run_start; ++i) {
        if (is_vowel(word[i])) return false;
    }

    if (action == ACTION_A || action == ACTION_E || action == ACTION_O) {
        // On a word that is already valid the key stays an ordinary letter.
        if (is_valid(word)) return false;
        return mark_one_vowel(word, run_start, run_last, action);
    }
    if ((action == ACTION_HORN || action == ACTION_W) && mark_horn_pair(word, run_start, run_last)) return true;
    return mark_one_vowel(word, run_start, run_last, action);
}

}  // namespace quillon
