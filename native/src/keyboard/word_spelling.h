// The keys that spell the word on screen, kept character by character as the
// word is shown, so that a Backspace finds the keys of the shortened word
// (what to_raw_keys gives for it) without spelling the whole word again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace quillon {

// What the spelling of a word's first characters, up to one of them, holds.
struct SpelledChar {
    std::size_t text_end = 0;  // the byte of the word's text after this character
    std::size_t keys_end = 0;  // the bytes of SpelledWord::keys that spell the characters up to here
    // The tone key of the last character up to here with a tone, or 0: outside
    // VIQR one tone key ends the keys, that of the word's last toned vowel.
    char tone_key = 0;
    bool spellable = true;  // every character up to here has keys
};

// The spelling of the first characters of a word's text (the characters up
// to chars.size()), keys without the closing tone key.
struct SpelledWord {
    std::string keys;
    std::vector<SpelledChar> chars;

    void reserve();
    void clear();
};

void cut_spelled_chars(SpelledWord& spelled, std::size_t count);

// Keeps the spelling of the first `count` characters (at most those spelled).
// Inline, since nearly every key keeps all of it: the spelling is made only
// at a Backspace.
inline void keep_spelled_chars(SpelledWord& spelled, std::size_t count) {
    if (count < spelled.chars.size()) cut_spelled_chars(spelled, count);
}

// Spells the characters of `text` beyond those spelled; `text` begins with
// the characters the spelling holds.
void spell_rest(SpelledWord& spelled, InputMethod method, std::string_view text);

// The keys of the first `count` characters (1 up to those spelled) as
// to_raw_keys spells them, into `out`; false when one of them has no keys.
bool spelled_keys_of(const SpelledWord& spelled, std::size_t count, std::string& out);

}  // namespace quillon
