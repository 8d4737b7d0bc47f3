// The character a key types, as the keyboard layout gives it with Shift and
// Caps Lock only: Ctrl, Alt and AltGr are left out on purpose, so that Ctrl+C
// reads as "c" and "=" with Ctrl held still reaches the calculator.
#pragma once

#include <cstdint>

namespace quillon {

// One character, or -1 for no character, a dead key, several UTF-16 units or
// a surrogate.
std::int32_t vk_to_char(std::uint32_t vk, std::uint32_t scan);

// The same with Shift as given rather than as the keyboard reports it.
std::int32_t vk_to_char_with_shift(std::uint32_t vk, std::uint32_t scan, bool shift);

// The same with Shift and Caps Lock as given.
std::int32_t vk_to_char_with(std::uint32_t vk, std::uint32_t scan, bool shift, bool caps_lock);

// Whether the keyboard state has Caps Lock on.
bool caps_lock_on();

}  // namespace quillon
