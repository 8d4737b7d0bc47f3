/*
 * Builds a word's keys one character at a time. Each SpelledChar holds running byte ends for the
 * text and the keys, so cut_spelled_chars can truncate both at a character boundary, spell_rest
 * can append from where the spelling stops, and spelled_keys_of can copy a prefix of the keys and
 * add its held-back tone key. The text given to spell_rest must begin with the characters already
 * spelled.
 */
#include "keyboard/word_spelling.h"

#include "keyboard/hook_state.h"
#include "telex/raw_keys.h"
#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {
namespace {

bool has_tone_keys_behind_vowel(InputMethod method) { return method == InputMethod::Viqr; }

bool is_known_method(InputMethod method) { return static_cast<std::size_t>(method) <= 3; }

// Spells one character (`bytes`, one decoded sequence of the text) after
// those spelled: to_raw_keys of the character alone, whose tone key, outside
// VIQR, stands apart since only the word's last one is typed.
void spell_char(SpelledWord& spelled, InputMethod method, std::string_view bytes) {
    // The entry starts as a copy of the previous one, so its fields accumulate. A character
    // without a tone keeps the earlier tone key, and once one character is unspellable every later
    // entry is unspellable too.
    SpelledChar entry = spelled.chars.empty() ? SpelledChar{} : spelled.chars.back();
    entry.text_end += bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // Most characters are plain letters: their key is themselves.
    if (bytes.size() == 1 && is_ascii_letter(lead) && is_known_method(method)) {
        spelled.keys.push_back(static_cast<char>(lead));
    } else if (auto keys = to_raw_keys(method, bytes)) {
        std::size_t pos = 0;
        const char32_t c = next_utf8(bytes, pos);
        // Outside VIQR, the tone key (the last of the character's keys) is held apart. A later
        // toned vowel then replaces it, and only the last one is typed, at the end of the word.
        if (!has_tone_keys_behind_vowel(method) && tone_of(to_lower_vn(c)).has_value()) {
            entry.tone_key = keys->back();
            keys->pop_back();
        }
        spelled.keys.append(*keys);
    } else {
        entry.spellable = false;
    }
    entry.keys_end = spelled.keys.size();
    spelled.chars.push_back(entry);
}

}  // namespace

void SpelledWord::reserve() {
    keys.reserve(WORD_CAPACITY);
    chars.reserve(WORD_CAPACITY);
}

void SpelledWord::clear() {
    keys.clear();
    chars.clear();
}

void cut_spelled_chars(SpelledWord& spelled, std::size_t count) {
    spelled.chars.resize(count);
    // Never given more than chars.size(): keep_spelled_chars calls this only for a smaller count.
    spelled.keys.resize(count == 0 ? 0 : spelled.chars.back().keys_end);
}

void spell_rest(SpelledWord& spelled, InputMethod method, std::string_view text) {
    std::size_t pos = spelled.chars.empty() ? 0 : spelled.chars.back().text_end;
    while (pos < text.size()) {
        const std::size_t start = pos;
        next_utf8(text, pos);
        spell_char(spelled, method, text.substr(start, pos - start));
    }
}

bool spelled_keys_of(const SpelledWord& spelled, std::size_t count, std::string& out) {
    // count must be from 1 to chars.size(), since chars[count - 1] is read directly.
    const SpelledChar& last = spelled.chars[count - 1];
    if (!last.spellable) return false;
    out.assign(spelled.keys, 0, last.keys_end);
    if (last.tone_key != 0) out.push_back(last.tone_key);
    return true;
}

}  // namespace quillon
