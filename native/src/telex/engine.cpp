#include "telex/engine.h"

#include "telex/key_action.h"
#include "telex/transform_word.h"
#include "text/chars.h"
#include "vnsyllable/word.h"

namespace quillon {
namespace {

bool is_letter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && is_alphabetic(c);
}

}  // namespace

std::string transform_keys(InputMethod method, std::string_view raw, bool old_style, bool auto_english) {
    Word keys;
    decode_utf8(raw, keys);
    Word word;
    word.reserve(keys.size() + 1);
    transform_word(method, keys.view(), word, old_style, auto_english);
    return word_to_utf8(word.view());
}

std::string process_key(const TypingEngine& engine, std::string_view raw, WordLanguage prev_word_language) {
    const QuillonSettings& settings = engine.settings;
    Word keys;
    decode_utf8(raw, keys);
    Word word;
    word.reserve(keys.size() + 1);
    const std::size_t word_keys =
        transform_word(settings.inputMethod, keys.view(), word, settings.modernTonePlacement, settings.autoEnglish);
    if (word_keys < keys.size()) {
        // Punctuation after a finished word types itself behind the word as
        // the screen shows it, short-English choice included, so that the
        // keyboard side sees a plain append. Those keys are ASCII, one byte each.
        const std::size_t punctuation = keys.size() - word_keys;
        std::string shown = process_key(engine, raw.substr(0, raw.size() - punctuation), prev_word_language);
        shown.append(raw.substr(raw.size() - punctuation));
        return shown;
    }
    std::string out = word_to_utf8(word.view());
    if (!settings.autoEnglish || out == raw) return out;
    switch (short_english_class(raw)) {
        case SHORT_ENGLISH_ALWAYS_CLASS:
            return std::string(raw);
        case SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS:
            return prev_word_language == WORD_VIETNAMESE ? out : std::string(raw);
        case SHORT_ENGLISH_AFTER_ENGLISH_CLASS:
            return prev_word_language == WORD_ENGLISH ? std::string(raw) : out;
        default:
            return out;
    }
}

bool is_method_key(const TypingEngine& engine, char32_t key) {
    if (is_letter(key)) return false;
    return key_action(engine.settings.inputMethod, key).has_value();
}

}  // namespace quillon
