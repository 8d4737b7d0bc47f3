// The text field of a stand-in window: what a plain Windows edit box does with
// the keys that reach it, with the caret always at the end. Characters and
// Unicode units are inserted (a surrogate pair becomes one character), Back-
// space, as a key or as a Unicode unit, deletes one character, Enter inserts a
// line feed and Tab a tab character; keys that type nothing change nothing.
#pragma once

#include <string>

namespace quillon {

struct EditField {
    std::u32string text;
    char16_t pending_high_surrogate = 0;
};

// One UTF-16 unit of typed text; a high surrogate waits for its low half.
void type_unit(EditField& field, char16_t unit);
void erase_last_char(EditField& field);
std::string field_text_utf8(const EditField& field);

}  // namespace quillon
