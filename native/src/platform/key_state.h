// Port: the keyboard's state and the layout's translation of a key into text
// (GetAsyncKeyState, GetKeyState, ToUnicode, MapVirtualKeyW).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quillon {

using KeyboardState = std::array<std::uint8_t, 256>;

// High bit of a key-state answer: the key is down. Low bit of GetKeyState: toggled.
inline constexpr std::uint16_t KEY_STATE_DOWN = 0x8000;
inline constexpr std::uint16_t KEY_STATE_TOGGLED = 0x0001;
// ToUnicode flag: the call leaves the keyboard's dead-key state alone.
inline constexpr std::uint32_t TRANSLATE_KEEPS_STATE = 0x4;

class KeyStatePort {
public:
    virtual ~KeyStatePort() = default;
    // The key's state right now, as GetAsyncKeyState answers it.
    virtual std::uint16_t async_key_state(int vk) = 0;
    // The key's state as the calling thread's queue knows it (GetKeyState).
    virtual std::uint16_t key_state(int vk) = 0;
    // ToUnicode: the number of UTF-16 units written, 0 for no text, negative for a dead key.
    virtual int to_unicode(std::uint32_t vk, std::uint32_t scan, const KeyboardState& keys, std::span<char16_t> buffer,
                           std::uint32_t flags) = 0;
    // MapVirtualKeyW(vk, MAPVK_VK_TO_VSC).
    virtual std::uint32_t scan_code_of(std::uint32_t vk) = 0;
};

// The key is down right now.
inline bool async_down(KeyStatePort& keys, int vk) { return (keys.async_key_state(vk) & KEY_STATE_DOWN) != 0; }

}  // namespace quillon
