// Port: the low-level keyboard and mouse hooks and the message loop that
// serves them. The real implementation wraps SetWindowsHookExW and
// CallNextHookEx; the stand-in desktop calls the installed procedures itself.
#pragma once

#include <cstdint>

namespace quillon {

// What the keyboard hook procedure reads of one event (the system's
// KBDLLHOOKSTRUCT). `native` is the system's own record, handed back unchanged
// when the event is passed on; the stand-in leaves it 0.
struct KeyHookEvent {
    std::uint32_t vk_code = 0;
    std::uint32_t scan_code = 0;
    std::uint32_t flags = 0;
    std::uint64_t extra_info = 0;
    std::uintptr_t native = 0;
};

// The mouse hook only looks at the message; the record is carried to pass it on.
struct MouseHookEvent {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint64_t extra_info = 0;
    std::uintptr_t native = 0;
};

using HookHandle = std::uintptr_t;  // 0: no hook

// A procedure returns non-zero to swallow the event, or what passing it on
// returned. It must not throw.
using KeyboardHookProc = std::intptr_t (*)(int code, std::uintptr_t message, const KeyHookEvent& event) noexcept;
using MouseHookProc = std::intptr_t (*)(int code, std::uintptr_t message, const MouseHookEvent& event) noexcept;

class HookPort {
public:
    virtual ~HookPort() = default;
    // Installs a system-wide hook served by the calling thread; 0 on failure.
    // Events that come before the loop runs wait for it rather than pass unseen.
    virtual HookHandle install_keyboard_hook(KeyboardHookProc proc) = 0;
    virtual HookHandle install_mouse_hook(MouseHookProc proc) = 0;
    // Hands the event to the next hook and, in the end, to the application.
    virtual std::intptr_t pass_key_event(HookHandle hook, int code, std::uintptr_t message,
                                         const KeyHookEvent& event) = 0;
    virtual std::intptr_t pass_mouse_event(HookHandle hook, int code, std::uintptr_t message,
                                           const MouseHookEvent& event) = 0;
    // Pumps the calling thread's messages until the loop is told to end.
    virtual void run_message_loop() = 0;
    // Tells the running loop to end (from any thread).
    virtual void end_message_loop() = 0;
};

}  // namespace quillon
