#include "telex/tone_position.h"

#include <bit>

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

std::optional<std::size_t> tone_position_of_codes(std::span<const LetterCode> codes, std::uint32_t vowels,
                                                  bool old_style) {
    constexpr LetterCode A = letter_code(U'a');
    constexpr LetterCode E = letter_code(U'e');
    constexpr LetterCode I = letter_code(U'i');
    constexpr LetterCode O = letter_code(U'o');
    constexpr LetterCode U = letter_code(U'u');
    constexpr LetterCode Y = letter_code(U'y');
    constexpr LetterCode G = letter_code(U'g');
    constexpr LetterCode Q = letter_code(U'q');
    const std::size_t size = codes.size();
    // The i of gi and the u of qu belong to the onset when a vowel follows them.
    const bool second_is_onset =
        size > 2 && ((codes[0] == G && codes[1] == I) || (codes[0] == Q && codes[1] == U)) && (vowels >> 2) != 0;
    std::uint32_t runs = second_is_onset ? vowels & ~std::uint32_t{2} : vowels;
    if (runs == 0) return std::nullopt;
    // The longest run of vowels; the first of equally long runs. A syllable
    // has one run, found without the loop.
    std::size_t best_start = static_cast<std::size_t>(std::countr_zero(runs));
    std::size_t best_length = static_cast<std::size_t>(std::countr_one(runs >> best_start));
    runs &= ~(((std::uint32_t{1} << best_length) - 1) << best_start);
    while (runs != 0) {
        const auto start = static_cast<std::size_t>(std::countr_zero(runs));
        const auto length = static_cast<std::size_t>(std::countr_one(runs >> start));
        if (length > best_length) {
            best_start = start;
            best_length = length;
        }
        runs &= ~(((std::uint32_t{1} << length) - 1) << start);
    }
    const std::size_t last = best_start + best_length - 1;

    // â ê ô ă ơ ư have the codes from â to ư.
    static_assert(letter_code(U'ư') - letter_code(U'â') == 5);
    for (std::size_t i = last + 1; i-- > best_start;) {
        if (codes[i] >= letter_code(U'â') && codes[i] <= letter_code(U'ư')) return i;
    }
    if (last + 1 < size) return last;
    if (best_length == 1) return best_start;
    if (best_length >= 3) return best_start + 1;
    const LetterCode first = codes[best_start];
    const LetterCode second = codes[best_start + 1];
    const bool oa_oe_uy = (first == O && (second == A || second == E)) || (first == U && second == Y);
    return !old_style && oa_oe_uy ? best_start + 1 : best_start;
}

}  // namespace quillon
