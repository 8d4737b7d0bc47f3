#include <windows.h>

#include <atomic>

#include "platform/win32/ports.h"

namespace quillon {

namespace {

// The system calls a hook through a plain function; these trampolines turn
// its records into the port's and call the procedure that was installed.
std::atomic<KeyboardHookProc> keyboard_proc{nullptr};
std::atomic<MouseHookProc> mouse_proc{nullptr};

// The system hands a low-level hook's events to the thread that installed it
// through that thread's message queue, and lets every event pass unhooked
// while the queue does not exist yet: a key typed between the hook's
// installation and the loop's first look at its messages would be lost to
// it. With the queue made first, such keys wait for the loop instead.
void ensure_message_queue() {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

LRESULT CALLBACK keyboard_trampoline(int code, WPARAM message, LPARAM data) {
    const auto* record = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    KeyHookEvent event;
    event.vk_code = record->vkCode;
    event.scan_code = record->scanCode;
    event.flags = record->flags;
    event.extra_info = static_cast<std::uint64_t>(record->dwExtraInfo);
    event.native = static_cast<std::uintptr_t>(data);
    const KeyboardHookProc proc = keyboard_proc.load();
    if (proc == nullptr) return CallNextHookEx(nullptr, code, message, data);
    return proc(code, static_cast<std::uintptr_t>(message), event);
}

LRESULT CALLBACK mouse_trampoline(int code, WPARAM message, LPARAM data) {
    const auto* record = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    MouseHookEvent event;
    event.x = record->pt.x;
    event.y = record->pt.y;
    event.extra_info = static_cast<std::uint64_t>(record->dwExtraInfo);
    event.native = static_cast<std::uintptr_t>(data);
    const MouseHookProc proc = mouse_proc.load();
    if (proc == nullptr) return CallNextHookEx(nullptr, code, message, data);
    return proc(code, static_cast<std::uintptr_t>(message), event);
}

class Win32Hooks final : public HookPort {
public:
    HookHandle install_keyboard_hook(KeyboardHookProc proc) override {
        keyboard_proc.store(proc);
        ensure_message_queue();
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_trampoline, GetModuleHandleW(nullptr), 0);
        return reinterpret_cast<HookHandle>(hook);
    }

    HookHandle install_mouse_hook(MouseHookProc proc) override {
        mouse_proc.store(proc);
        ensure_message_queue();
        HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, mouse_trampoline, GetModuleHandleW(nullptr), 0);
        return reinterpret_cast<HookHandle>(hook);
    }

    std::intptr_t pass_key_event(HookHandle hook, int code, std::uintptr_t message,
                                 const KeyHookEvent& event) override {
        return CallNextHookEx(reinterpret_cast<HHOOK>(hook), code, static_cast<WPARAM>(message),
                              static_cast<LPARAM>(event.native));
    }

    std::intptr_t pass_mouse_event(HookHandle hook, int code, std::uintptr_t message,
                                   const MouseHookEvent& event) override {
        return CallNextHookEx(reinterpret_cast<HHOOK>(hook), code, static_cast<WPARAM>(message),
                              static_cast<LPARAM>(event.native));
    }

    void run_message_loop() override {
        // The thread's queue must exist before anyone posts the quit to it.
        ensure_message_queue();
        loop_thread_.store(GetCurrentThreadId());
        if (end_requested_.exchange(false)) {
            loop_thread_.store(0);
            return;
        }
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        loop_thread_.store(0);
        end_requested_.store(false);
    }

    void end_message_loop() override {
        end_requested_.store(true);
        const DWORD thread = loop_thread_.load();
        if (thread != 0) PostThreadMessageW(thread, WM_QUIT, 0, 0);
    }

private:
    std::atomic<DWORD> loop_thread_{0};
    std::atomic<bool> end_requested_{false};
};

}  // namespace

HookPort& win32_hooks() {
    static Win32Hooks hooks;
    return hooks;
}

}  // namespace quillon
