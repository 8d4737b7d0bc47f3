#include <algorithm>

#include "english/english.h"
#include "telex/typing_engine.h"
#include "text/chars.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"
#include "vnsyllable/word.h"

namespace quillon {
namespace {

bool is_ascii_letters(std::string_view text) { return std::all_of(text.begin(), text.end(), is_ascii_letter); }

bool holds_vowel(const Word& word) { return std::any_of(word.begin(), word.end(), is_vowel); }

}  // namespace

std::optional<std::string> english_restore(bool auto_english, std::string_view raw, std::string_view shown) {
    if (!auto_english || raw == shown || is_ascii(shown)) return std::nullopt;
    // Digits and brackets belong to VNI, VIQR and Telex 2: such keys were
    // meant as marks, never as English.
    if (!is_ascii_letters(raw)) return std::nullopt;
    const Word shown_word = word_from_utf8(shown);
    if (!holds_vowel(shown_word) || is_complete_word(shown_word)) return std::nullopt;
    return std::string(raw);
}

std::optional<std::string> english_restore(const TypingEngine& engine, std::string_view raw, std::string_view shown) {
    return english_restore(engine.settings.autoEnglish, raw, shown);
}

WordLanguage word_language(std::string_view raw, std::string_view shown) {
    const ShortEnglishClass short_class = short_english_class(raw);
    if (raw == shown && short_class == SHORT_ENGLISH_ALWAYS_CLASS) return WORD_ENGLISH;
    if (short_class != NOT_SHORT_ENGLISH) return WORD_UNDECIDED;
    if (!is_ascii(shown)) return WORD_VIETNAMESE;
    // One letter says nothing; other keys or a changed word are not plain English.
    if (raw.size() < 2 || !is_ascii_letters(raw) || raw != shown) return WORD_UNDECIDED;
    return is_valid_syllable(word_from_utf8(raw)) ? WORD_UNDECIDED : WORD_ENGLISH;
}

WordLanguage word_language(const TypingEngine&, std::string_view raw, std::string_view shown) {
    return word_language(raw, shown);
}

}  // namespace quillon
