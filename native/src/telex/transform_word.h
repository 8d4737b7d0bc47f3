// Turning the raw keys of one word into the Vietnamese word, in one input
// method. Every call starts from nothing: undo by repeated keys, the pending
// tone and the English roll-backs are all recomputed from the raw keys.
#pragma once

#include <cstddef>
#include <string_view>

#include "settings/settings.h"
#include "vnsyllable/word.h"

namespace quillon {

// Fills `word` (emptied first) with the transformed word. `old_style` puts
// the tone of a word-final oa, oe, uy on the first vowel (hòa, thủy);
// `auto_english` takes keys literally where they would leave something that
// cannot be Vietnamese and gives back the raw keys of mistyped or English
// words. Allocation-free while the word fits in Word's inline storage.
// Returns how many leading raw keys the word was built from: punctuation
// typed after a finished word (VIQR "." and "?" behind a consonant, a Telex 2
// bracket that fits no syllable) is appended as typed behind the word that
// those keys make, and is not counted.
std::size_t transform_word(InputMethod method, std::u32string_view raw, Word& word, bool old_style, bool auto_english);

}  // namespace quillon
