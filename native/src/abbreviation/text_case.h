// Case rules for whole texts (UTF-8), as abbreviations and auto-correct need
// them: full Unicode case mappings (ß upper-cases to SS, İ lower-cases to i
// with a combining dot), trimming of Unicode white space, and the ALL CAPS test.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// The text without leading and trailing Unicode white space.
std::string_view trim_text(std::string_view text);
std::string lower_text(std::string_view text);
std::string upper_text(std::string_view text);
// The first character upper-cased, the rest unchanged.
std::string upper_first(std::string_view text);

bool starts_upper(std::string_view text);
bool has_upper(std::string_view text);
// At least two characters, every one upper case.
bool is_all_caps(std::string_view text);

}  // namespace quillon
