/*
 * Passes key queries straight to the system: the asynchronous and message-synchronised state of a
 * virtual key, the UTF-16 text a key makes under a given keyboard state, and a virtual key's scan
 * code.
 */
#include <windows.h>

#include "platform/win32/ports.h"

namespace quillon {

namespace {

class Win32KeyState final : public KeyStatePort {
public:
    std::uint16_t async_key_state(int vk) override { return static_cast<std::uint16_t>(GetAsyncKeyState(vk)); }

    std::uint16_t key_state(int vk) override { return static_cast<std::uint16_t>(GetKeyState(vk)); }

    int to_unicode(std::uint32_t vk, std::uint32_t scan, const KeyboardState& keys, std::span<char16_t> buffer,
                   std::uint32_t flags) override {
        // The cast to LPWSTR needs both character types to have one size; the build stops
        // otherwise.
        static_assert(sizeof(wchar_t) == sizeof(char16_t));
        return ToUnicode(vk, scan, keys.data(), reinterpret_cast<LPWSTR>(buffer.data()),
                         static_cast<int>(buffer.size()), flags);
    }

    std::uint32_t scan_code_of(std::uint32_t vk) override { return MapVirtualKeyW(vk, MAPVK_VK_TO_VSC); }
};

}  // namespace

KeyStatePort& win32_key_state() {
    static Win32KeyState state;
    return state;
}

}  // namespace quillon
