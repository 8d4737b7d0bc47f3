// Unicode character properties and simple case mappings. ASCII and the
// Vietnamese letters answer from fast paths; everything else asks utf8proc.
#pragma once

namespace quillon {

bool is_upper(char32_t c);
bool is_lower(char32_t c);
// Letters, letter numbers and the combining signs that belong to letters.
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
bool is_alphanumeric(char32_t c);
// The White_Space property.
bool is_whitespace(char32_t c);
char32_t to_lower(char32_t c);
char32_t to_upper(char32_t c);

}  // namespace quillon
