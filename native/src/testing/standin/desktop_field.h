// The text field of a stand-in window: what a plain Windows edit box does with
// the keys that reach it, with the caret always at the end. Characters and
// Unicode units are inserted (a surrogate pair becomes one character), Back-
// space, as a key or as a Unicode unit, deletes one character, Enter inserts a
// line feed and Tab a tab character; keys that type nothing change nothing.
// The stand-in desktop's windows and the test typist both type into one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

struct EditField {
    std::u32string text;
    char16_t pending_high_surrogate = 0;
};

// One UTF-16 unit of typed text; a high surrogate waits for its low half.
void type_unit(EditField& field, char16_t unit);
void erase_last_char(EditField& field);
// A key-down that reached the box; `typed` is the character the layout gives
// the key (none: the key types nothing). Shortcuts never get here.
void press_key(EditField& field, std::uint16_t vk, std::optional<char32_t> typed);
// The unit of a Unicode packet: typed as a character, except that a backspace
// character deletes as the key does.
void press_unicode_unit(EditField& field, char16_t unit);
std::string field_text_utf8(const EditField& field);

}  // namespace quillon
