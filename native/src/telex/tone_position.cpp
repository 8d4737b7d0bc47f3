#include "telex/tone_position.h"

#include "vnsyllable/letter_fold.h"

namespace quillon {
namespace {

// The i of gi and the u of qu belong to the onset when a vowel follows them
// (gia, quyết), but carry the tone in gì and gìn.
bool second_letter_is_onset(std::u32string_view word) {
    if (word.size() <= 2) return false;
    const char32_t first = to_lower_vn(word[0]);
    const char32_t second = fold_letter(word[1]);
    if (!((first == U'g' && second == U'i') || (first == U'q' && second == U'u'))) return false;
    for (std::size_t i = 2; i < word.size(); ++i) {
        if (is_vowel(word[i])) return true;
    }
    return false;
}

bool is_tone_vowel(std::u32string_view word, std::size_t i, bool skip_second) {
    return !(skip_second && i == 1) && is_vowel(word[i]);
}

bool is_oa_oe_uy(char32_t first, char32_t second) {
    return (first == U'o' && (second == U'a' || second == U'e')) || (first == U'u' && second == U'y');
}

}  // namespace

std::optional<std::size_t> tone_position(std::u32string_view word, bool old_style) {
    const bool skip_second = second_letter_is_onset(word);
    // The longest run of vowels; the first of equally long runs.
    std::size_t best_start = 0;
    std::size_t best_length = 0;
    for (std::size_t i = 0; i < word.size();) {
        if (!is_tone_vowel(word, i, skip_second)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < word.size() && is_tone_vowel(word, end, skip_second)) ++end;
        if (end - i > best_length) {
            best_start = i;
            best_length = end - i;
        }
        i = end;
    }
    if (best_length == 0) return std::nullopt;
    const std::size_t last = best_start + best_length - 1;

    for (std::size_t i = last + 1; i-- > best_start;) {
        if (is_marked_letter(fold_letter(word[i]))) return i;
    }
    if (last + 1 < word.size()) return last;
    if (best_length == 1) return best_start;
    if (best_length >= 3) return best_start + 1;
    const bool second_takes_it =
        !old_style && is_oa_oe_uy(fold_letter(word[best_start]), fold_letter(word[best_start + 1]));
    return second_takes_it ? best_start + 1 : best_start;
}

}  // namespace quillon
