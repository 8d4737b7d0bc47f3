#include "hook/key_translate.h"

#include <array>

#include "platform/input_codes.h"
#include "platform/key_state.h"
#include "hook/keyboard_side_parts.h"

namespace quillon {

std::int32_t vk_to_char(std::uint32_t vk, std::uint32_t scan) {
    return vk_to_char_with_shift(vk, scan, async_down(*keyboard_side_ports().key_state, vk::shift));
}

std::int32_t vk_to_char_with_shift(std::uint32_t vk, std::uint32_t scan, bool shift) {
    return vk_to_char_with(vk, scan, shift, caps_lock_on());
}

bool caps_lock_on() { return (keyboard_side_ports().key_state->key_state(vk::capital) & KEY_STATE_TOGGLED) != 0; }

std::int32_t vk_to_char_with(std::uint32_t vk, std::uint32_t scan, bool shift, bool caps_lock) {
    KeyStatePort& keys = *keyboard_side_ports().key_state;
    KeyboardState state{};
    if (shift) state[vk::shift] = 0x80;
    if (caps_lock) state[vk::capital] = 0x01;
    if (vk < 256) state[vk] |= 0x80;
    std::array<char16_t, 8> buffer{};
    const int written = keys.to_unicode(vk, scan, state, buffer, TRANSLATE_KEEPS_STATE);
    if (written != 1) return -1;
    const char16_t unit = buffer[0];
    if (unit >= 0xD800 && unit <= 0xDFFF) return -1;
    return unit;
}

}  // namespace quillon
