#include "telex/engine.h"

#include "telex/key_action.h"
#include "telex/transform_word.h"
#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/word.h"

namespace quillon {
namespace {

bool is_letter(char32_t c) {
    if (is_ascii(c)) return is_ascii_letter(c);
    return c >= 0xAA && is_alphabetic(c);
}

// Whether a short English word is shown as typed rather than transformed:
// `keys` are the raw keys decoded, `out` the word the engine made of them.
// Keys that come back unchanged never reach the lists.
bool keeps_short_english(const TypingEngine& engine, std::string_view raw, std::u32string_view keys,
                         std::u32string_view out, WordLanguage prev_word_language) {
    if (!engine.settings.autoEnglish || out == keys) return false;
    switch (short_english_class(raw)) {
        case SHORT_ENGLISH_ALWAYS_CLASS: return true;
        case SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS: return prev_word_language != WORD_VIETNAMESE;
        case SHORT_ENGLISH_AFTER_ENGLISH_CLASS: return prev_word_language == WORD_ENGLISH;
        default: return false;
    }
}

}  // namespace

std::string transform_keys(InputMethod method, std::string_view raw, bool old_style, bool auto_english) {
    Word keys;
    decode_utf8(raw, keys);
    Word word;
    word.reserve(keys.size() + 1);
    transform_word(method, keys.view(), word, old_style, auto_english);
    return u32_to_utf8(word.view());
}

void process_key_into(std::string& out, const TypingEngine& engine, std::string_view raw,
                      WordLanguage prev_word_language) {
    const QuillonSettings& settings = engine.settings;
    Word keys;
    decode_utf8(raw, keys);
    Word word;
    word.reserve(keys.size() + 1);
    const std::size_t word_keys =
        transform_word(settings.inputMethod, keys.view(), word, settings.modernTonePlacement, settings.autoEnglish);
    // Punctuation typed after a finished word stands behind the word as typed;
    // the short-English choice is made for the keys of the word alone, so the
    // punctuation is a plain append to what the screen shows. Those keys are
    // ASCII: one byte each.
    const std::size_t punctuation = keys.size() - word_keys;
    const bool keep_raw =
        keeps_short_english(engine, raw.substr(0, raw.size() - punctuation), keys.view().substr(0, word_keys),
                            word.view().substr(0, word.size() - punctuation), prev_word_language);
    if (keep_raw) {
        out.assign(raw);
    } else {
        assign_utf8(out, word.view());
    }
}

std::string process_key(const TypingEngine& engine, std::string_view raw, WordLanguage prev_word_language) {
    std::string out;
    process_key_into(out, engine, raw, prev_word_language);
    return out;
}

bool is_method_key(const TypingEngine& engine, char32_t key) {
    if (is_letter(key)) return false;
    return key_action(engine.settings.inputMethod, key).has_value();
}

}  // namespace quillon
