// The stand-in desktop's keyboard layout: US English, with Shift and Caps Lock
// (no dead keys, no AltGr), and the set-1 scan codes of a PC keyboard.
#pragma once

#include <cstdint>
#include <optional>

namespace quillon {

// The text a key types on the US layout: Caps Lock affects letters only, Ctrl
// with a letter types its control character, and keys without text give none.
std::optional<char16_t> us_layout_char(std::uint16_t vk, bool shift, bool caps_lock, bool ctrl);

// How to type an ASCII character (or line feed and tab) on the US layout.
struct UsKeyStroke {
    std::uint16_t vk = 0;
    bool shift = false;
};
std::optional<UsKeyStroke> us_layout_key(char32_t ch);

// The scan code of a virtual key (0 for keys the table does not know).
std::uint16_t us_scan_code(std::uint16_t vk);

// Keys that arrive with the extended flag (the arrow block, right Ctrl and
// Alt, the Windows keys).
bool is_extended_key(std::uint16_t vk);

}  // namespace quillon
