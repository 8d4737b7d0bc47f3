// The typing engine as the keyboard side sees it: the one header to include.
//
// Build and replace:  TypingEngine::create (settings)            typing_engine.h
// Per key:            process_key_into (out, engine, raw, prev_language):
//                       the shown word, into the caller's reused buffer
//                     process_key (engine, raw, prev_language) -> shown word
//                     is_method_key (engine, c): a non-letter key that the
//                       input method uses (VNI digit, VIQR sign, Telex 2 bracket)
// On Backspace:       to_raw_keys (method, word)                 raw_keys.h
//                     eq_ignoring_tone (a, b)                    letter_fold.h
// At word end:        expand_at_word_end (engine, raw, shown)    word_end.h
//                     english_restore, word_language             english/
// All texts are UTF-8. process_key keeps nothing between calls: it transforms
// the whole raw-key string of the word again on every key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "abbreviation/word_end.h"
#include "english/english.h"
#include "telex/raw_keys.h"
#include "telex/typing_engine.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {

// The word for the raw keys, before the short-English rules.
std::string transform_keys(InputMethod method, std::string_view raw, bool old_style, bool auto_english);

// The word to show for the raw keys of the current word, given the language
// of the previous word (which decides some short English words). Punctuation
// typed after a finished word (VIQR "." and "?" behind a consonant, a Telex 2
// bracket that fits no syllable) comes back appended to what the keys before
// it show, so the keyboard side sees a plain append. `out` is replaced; for
// words of up to 31 keys nothing is allocated once `out` has room for the
// answer.
void process_key_into(std::string& out, const TypingEngine& engine, std::string_view raw,
                      WordLanguage prev_word_language);
// The same in a fresh string, which is all it allocates for such words.
std::string process_key(const TypingEngine& engine, std::string_view raw, WordLanguage prev_word_language);
bool is_method_key(const TypingEngine& engine, char32_t key);

}  // namespace quillon
