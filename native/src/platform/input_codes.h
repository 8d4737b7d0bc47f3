// Virtual-key codes, hook messages and event flags of the Windows keyboard, as
// plain numbers. The portable code speaks these numbers without <windows.h>,
// whose macros (VK_BACK, WM_KEYDOWN, ...) would clash with any same-named C++
// constant; hence the short lower-case names inside small namespaces.
#pragma once

#include <cstdint>

namespace quillon {

namespace vk {
inline constexpr std::uint16_t back = 0x08;
inline constexpr std::uint16_t tab = 0x09;
inline constexpr std::uint16_t enter = 0x0D;
inline constexpr std::uint16_t shift = 0x10;
inline constexpr std::uint16_t control = 0x11;
inline constexpr std::uint16_t menu = 0x12;     // Alt
inline constexpr std::uint16_t capital = 0x14;  // Caps Lock
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t space = 0x20;
inline constexpr std::uint16_t prior = 0x21;
inline constexpr std::uint16_t next = 0x22;
inline constexpr std::uint16_t end = 0x23;
inline constexpr std::uint16_t home = 0x24;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t up = 0x26;
inline constexpr std::uint16_t right = 0x27;
inline constexpr std::uint16_t down = 0x28;
inline constexpr std::uint16_t insert = 0x2D;
inline constexpr std::uint16_t del = 0x2E;
inline constexpr std::uint16_t lwin = 0x5B;
inline constexpr std::uint16_t rwin = 0x5C;
inline constexpr std::uint16_t f1 = 0x70;
inline constexpr std::uint16_t f10 = 0x79;
inline constexpr std::uint16_t lshift = 0xA0;
inline constexpr std::uint16_t rshift = 0xA1;
inline constexpr std::uint16_t lcontrol = 0xA2;
inline constexpr std::uint16_t rcontrol = 0xA3;
inline constexpr std::uint16_t lmenu = 0xA4;
inline constexpr std::uint16_t rmenu = 0xA5;
inline constexpr std::uint16_t oem_plus = 0xBB;  // "=" and "+" on a US keyboard
inline constexpr std::uint16_t packet = 0xE7;    // a Unicode unit typed as input
}  // namespace vk

// Shift, Ctrl and Alt (either side); the Windows keys are no modifiers here.
constexpr bool is_shift_key(std::uint16_t key) { return key == vk::shift || key == vk::lshift || key == vk::rshift; }
constexpr bool is_ctrl_key(std::uint16_t key) {
    return key == vk::control || key == vk::lcontrol || key == vk::rcontrol;
}
constexpr bool is_alt_key(std::uint16_t key) { return key == vk::menu || key == vk::lmenu || key == vk::rmenu; }
constexpr bool is_modifier_key(std::uint16_t key) { return is_shift_key(key) || is_ctrl_key(key) || is_alt_key(key); }

// Window messages that the low-level hooks receive.
namespace hook_msg {
inline constexpr std::uintptr_t key_down = 0x0100;
inline constexpr std::uintptr_t key_up = 0x0101;
inline constexpr std::uintptr_t sys_key_down = 0x0104;
inline constexpr std::uintptr_t sys_key_up = 0x0105;
inline constexpr std::uintptr_t mouse_move = 0x0200;
inline constexpr std::uintptr_t left_button_down = 0x0201;
inline constexpr std::uintptr_t left_button_up = 0x0202;
inline constexpr std::uintptr_t right_button_down = 0x0204;
inline constexpr std::uintptr_t right_button_up = 0x0205;
inline constexpr std::uintptr_t middle_button_down = 0x0207;
inline constexpr std::uintptr_t middle_button_up = 0x0208;
}  // namespace hook_msg

// Flags of a low-level keyboard event as the hook sees it.
namespace key_flag {
inline constexpr std::uint32_t extended = 0x01;
inline constexpr std::uint32_t injected = 0x10;
inline constexpr std::uint32_t alt_down = 0x20;
inline constexpr std::uint32_t up = 0x80;
}  // namespace key_flag

// Flags of one synthetic keyboard record.
namespace input_flag {
inline constexpr std::uint32_t extended_key = 0x1;
inline constexpr std::uint32_t key_up = 0x2;
inline constexpr std::uint32_t unicode = 0x4;
}  // namespace input_flag

}  // namespace quillon
