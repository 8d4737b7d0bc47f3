// The stand-in desktop: a scripted Windows desktop that implements every port
// of the keyboard side, so that the whole road of a keystroke runs without
// Windows. It keeps
// - one ordered stream of key and mouse events, delivered to the installed
//   hook procedures on the calling thread, one event at a time;
// - the synthetic records that the procedures send: they come back through
//   the hooks tagged and flagged as injected, right after the event that sent
//   them, unless a test holds them in flight to release, drop or insert them
//   only in part;
// - the key state, which changes only for events that were passed on;
// - a US keyboard layout with Shift and Caps Lock;
// - windows of programs installed in neutral folders, each with a text field
//   that applies what reaches it as a plain Windows edit box does;
// - the notification state (not full-screen at start), an in-memory registry,
//   environment and file system, and a clock that moves only when told to.
// Nothing in it sleeps. Use it from one thread; only installing the hooks and
// the message loop run on the hook thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "testing/standin/clipboard.h"
#include "testing/standin/desktop_field.h"
#include "testing/standin/desktop_registry.h"
#include "testing/standin/environment.h"
#include "testing/standin/file_system.h"
#include "testing/standin/manual_clock.h"

namespace quillon {

struct DesktopWindow {
    WindowHandle handle = 0;
    std::uint32_t process_id = 0;
    std::string exe;
    std::string path;
    bool openable = true;
    EditField field;
    // Keys whose key-down reached this window and whose key-up did not.
    std::set<std::uint16_t> keys_down;
};

class Desktop final : public HookPort, public KeyStatePort, public InputPort, public ForegroundPort {
public:
    Desktop();

    // This desktop as every port of the keyboard side.
    Ports ports();
    DesktopRegistry& registry() { return registry_; }
    ManualClock& clock() { return clock_; }
    StandinEnvironment& environment() { return environment_; }
    StandinFileSystem& files() { return files_; }
    StandinClipboard& clipboard() { return clipboard_; }
    void advance_ms(std::uint64_t ms) { clock_.advance_ms(ms); }

    // ---- Scene ----
    // Back to the start: no windows, every key up, Caps Lock off, nothing in
    // flight, no failures requested, empty registry, no environment variable,
    // a fresh file system, an empty clipboard, not full screen. The installed
    // hooks and the clock stay.
    void reset();
    // A new window of the program, brought to the foreground.
    WindowHandle open_app(std::string_view exe);
    // Brings a window to the foreground (0: no foreground window).
    void focus(WindowHandle window);
    WindowHandle foreground() const { return foreground_; }
    const DesktopWindow* window(WindowHandle handle) const;
    std::string field_text(WindowHandle handle) const;
    std::string foreground_text() const { return field_text(foreground_); }
    // Keys left down in any window (an application would see them stuck).
    std::vector<std::uint16_t> keys_left_down() const;
    bool key_is_down(std::uint16_t vk) const;
    bool caps_lock_on() const { return caps_lock_; }
    // None makes the query fail.
    void set_notification_state(std::optional<int> state) { notification_state_ = state; }

    // ---- Typing: each call delivers its events, then what they injected ----
    void key_down(std::uint16_t vk);
    void key_up(std::uint16_t vk);
    void tap(std::uint16_t vk);
    // One character: through the US layout (with Shift when needed), or as a
    // Unicode packet when the layout has no key for it.
    void type_char(char32_t ch);
    void type_text(std::string_view utf8);
    void type_unicode_unit(char16_t unit);
    // The key goes up without any hook seeing it, as on a switch to the
    // secure desktop; only the key state changes.
    void release_unseen(std::uint16_t vk);
    // A press and release of the left (or right, or middle) mouse button.
    void click(std::uintptr_t button_down_message = 0x0201);

    // ---- Synthetic input ----
    void hold_injected(bool hold);
    // Delivers every record in flight, in order (then what they injected).
    void release_injected();
    // The records in flight are lost and never come back through the hooks.
    void drop_injected();
    // The next send inserts only its first `count` records.
    void limit_next_send(std::uint32_t count) { next_send_limit_ = count; }
    // While on, every send inserts nothing (input blocked).
    void block_input(bool blocked) { input_blocked_ = blocked; }
    // A real key-down arrives while the next send is in progress.
    void press_during_next_send(std::uint16_t vk) { press_during_send_ = vk; }
    // While on, every send throws before inserting anything, as a fault in
    // the system's call would.
    void throw_in_send(bool fault) { send_throws_ = fault; }
    std::size_t records_in_flight() const { return in_flight_.size(); }
    // Every batch sent, oldest first: the newest STANDIN_RECORD_LIMIT at most.
    const std::vector<std::vector<KeyInputRecord>>& sent_batches() const { return sent_; }
    void clear_sent_batches() { sent_.clear(); }

    // ---- Hooks ----
    // Waits (at most five seconds) until the hook thread has installed its
    // hooks and entered its message loop; false when it did not.
    bool wait_until_hooked();
    // Forgets the installed hooks (a new hook thread installs them again).
    void unhook();
    bool keyboard_hooked() const;
    bool mouse_hooked() const;
    // Installing the hooks fails while asked to.
    void fail_hook_install(bool keyboard, bool mouse);
    // Ends the message loop of the hook thread (it then returns), also when
    // the thread has not reached it yet.
    void end_message_loop() override;
    // Every event delivered and every record sent, one line each.
    void set_trace(std::function<void(std::string_view)> trace) { trace_ = std::move(trace); }
    // Told after a window came to the front and after a key reached a
    // window, on the thread that made the change, for a view of the desktop
    // that redraws on its own (the typing pad); it must return at once.
    void set_change_listener(std::function<void()> listener) { change_listener_ = std::move(listener); }
    // The layout translates nothing while asked to.
    void fail_translation(bool fail) { translation_fails_ = fail; }
    // The layout throws while asked to, as a fault deep in a decision would.
    void throw_in_translation(bool fault) { translation_throws_ = fault; }

    // ---- HookPort ----
    HookHandle install_keyboard_hook(KeyboardHookProc proc) override;
    HookHandle install_mouse_hook(MouseHookProc proc) override;
    std::intptr_t pass_key_event(HookHandle hook, int code, std::uintptr_t message, const KeyHookEvent& event) override;
    std::intptr_t pass_mouse_event(HookHandle hook, int code, std::uintptr_t message,
                                   const MouseHookEvent& event) override;
    void run_message_loop() override;

    // ---- KeyStatePort ----
    std::uint16_t async_key_state(int vk) override;
    std::uint16_t key_state(int vk) override;
    int to_unicode(std::uint32_t vk, std::uint32_t scan, const KeyboardState& keys, std::span<char16_t> buffer,
                   std::uint32_t flags) override;
    std::uint32_t scan_code_of(std::uint32_t vk) override;

    // ---- InputPort ----
    std::uint32_t send_input(std::span<const KeyInputRecord> records) override;

    // ---- ForegroundPort ----
    WindowHandle foreground_window() override { return foreground_; }
    std::uint32_t window_process_id(WindowHandle window) override;
    std::optional<std::u16string> process_image_path(std::uint32_t process_id, std::size_t capacity) override;
    std::optional<int> user_notification_state() override { return notification_state_; }

private:
    struct StreamEvent {
        std::uint16_t vk = 0;
        std::uint16_t scan = 0;
        bool up = false;
        bool injected = false;
        bool extended = false;
        std::uint64_t extra_info = 0;
    };

    void deliver(const StreamEvent& event);
    void apply_to_desktop(const StreamEvent& event);
    void apply_to_field(DesktopWindow& window, const StreamEvent& event);
    void settle();
    bool held(std::uint16_t vk) const;
    DesktopWindow* window_mut(WindowHandle handle);
    void trace(const std::string& line);
    void tell_change_listener();

    mutable std::mutex hook_mutex_;
    std::condition_variable hook_changed_;
    KeyboardHookProc keyboard_proc_ = nullptr;
    MouseHookProc mouse_proc_ = nullptr;
    bool keyboard_install_fails_ = false;
    bool mouse_install_fails_ = false;
    bool loop_end_requested_ = false;
    bool in_message_loop_ = false;

    std::array<bool, 256> down_{};
    bool caps_lock_ = false;
    std::vector<DesktopWindow> windows_;
    WindowHandle foreground_ = 0;
    std::uint32_t next_process_id_ = 4000;
    WindowHandle next_window_ = 0x10010;
    std::optional<int> notification_state_;

    std::deque<StreamEvent> in_flight_;
    bool holding_ = false;
    int delivery_depth_ = 0;
    std::optional<std::uint32_t> next_send_limit_;
    bool input_blocked_ = false;
    std::optional<std::uint16_t> press_during_send_;
    bool send_throws_ = false;
    std::vector<std::vector<KeyInputRecord>> sent_;
    bool translation_fails_ = false;
    bool translation_throws_ = false;

    std::function<void(std::string_view)> trace_;
    std::function<void()> change_listener_;
    DesktopRegistry registry_;
    ManualClock clock_;
    StandinEnvironment environment_;
    StandinFileSystem files_;
    StandinClipboard clipboard_;
};

// The process's stand-in desktop, created on first use and never destroyed
// (the hook thread may still wait in its message loop at exit).
Desktop& standin_desktop();

}  // namespace quillon
