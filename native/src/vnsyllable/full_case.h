// Full upper-case mappings that give more than one character (ß -> SS,
// ŉ -> ʼN, ﬁ -> FI), which utf8proc, knowing only single-character
// mappings, lacks. Generated from SpecialCasing.txt of Unicode 14
// (unconditional mappings only).
#pragma once

#include <string_view>

namespace quillon {

// The full upper-case form of c when it is two or three characters; empty otherwise.
std::u32string_view multi_char_upper(char32_t c);

}  // namespace quillon
