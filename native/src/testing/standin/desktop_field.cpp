/*
 * Models a plain edit box whose caret stays at the end: keys and Unicode units become UTF-32
 * characters in the field's text, and surrogate halves are paired through pending_high_surrogate
 * before anything lands. A broken pair leaves U+FFFD.
 */
#include "testing/standin/desktop_field.h"

#include "platform/input_codes.h"
#include "text/utf.h"

namespace quillon {

namespace {
bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

// A high half is held and the next unit decides what it becomes. For example, 0xD83D then 0xDE00
// gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A stray low half, or a held high half followed
// by another high half or a plain unit, leaves U+FFFD. A held half is not in text, so
// field_text_utf8 does not show it.
void type_unit(EditField& field, char16_t unit) {
    if (is_high_surrogate(unit)) {
        if (field.pending_high_surrogate != 0) field.text.push_back(U'\uFFFD');
        field.pending_high_surrogate = unit;
        return;
    }
    if (is_low_surrogate(unit)) {
        if (field.pending_high_surrogate == 0) {
            field.text.push_back(U'\uFFFD');
            return;
        }
        const char32_t high = field.pending_high_surrogate - 0xD800u;
        field.pending_high_surrogate = 0;
        field.text.push_back(0x10000u + (high << 10) + (unit - 0xDC00u));
        return;
    }
    if (field.pending_high_surrogate != 0) {
        field.pending_high_surrogate = 0;
        field.text.push_back(U'\uFFFD');
    }
    // The edit box turns the carriage return of Enter into a line break.
    field.text.push_back(unit == u'\r' ? U'\n' : static_cast<char32_t>(unit));
}

void erase_last_char(EditField& field) {
    // Erasing drops a waiting high half without writing a replacement.
    field.pending_high_surrogate = 0;
    if (!field.text.empty()) field.text.pop_back();
}

// Back, Enter, Tab and Escape act by key whatever the layout types, so Escape types nothing. Any
// other character goes through UTF-16 units and is paired again.
void press_key(EditField& field, std::uint16_t vk, std::optional<char32_t> typed) {
    switch (vk) {
        case vk::back: erase_last_char(field); return;
        case vk::enter: type_unit(field, u'\n'); return;
        case vk::tab: type_unit(field, u'\t'); return;
        case vk::escape: return;
        default: break;
    }
    if (!typed) return;
    std::u16string units;
    append_utf16(units, *typed);
    for (char16_t unit : units) type_unit(field, unit);
}

void press_unicode_unit(EditField& field, char16_t unit) {
    if (unit == u'\b') {
        erase_last_char(field);
    } else {
        type_unit(field, unit);
    }
}

std::string field_text_utf8(const EditField& field) { return u32_to_utf8(field.text); }

}  // namespace quillon
