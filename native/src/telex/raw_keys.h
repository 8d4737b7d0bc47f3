// Spelling a Vietnamese word back into the keys that type it.
//
//   to_raw_keys (method, word): the keys (UTF-8) that type `word` (UTF-8) in
//   the input method, or nothing when the word holds a character the method
//   cannot type (a digit, punctuation, space, a letter outside Vietnamese).
//   The tone key comes last in Telex, Telex 2 and VNI, right behind its vowel
//   in VIQR. The empty word gives the empty text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace quillon {

std::optional<std::string> to_raw_keys(InputMethod method, std::string_view word);

}  // namespace quillon
