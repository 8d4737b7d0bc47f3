/*
 * Simulates a keyboard desktop with windows, a foreground window and key state. The Desktop object
 * itself serves the hook, key-state, input and foreground ports and owns the registry, clock,
 * environment, file and clipboard parts handed out by ports. A physical key goes through deliver,
 * which calls the installed hook procedure and applies the event to the key state and foreground
 * window only when the procedure passes it. send_input queues injected records instead, and settle
 * delivers them in order, unless holding is on or a delivery is already under way. hook_mutex_
 * guards the hook procedures and message-loop flags, so another thread can wait for hooks to be
 * installed.
 */
#include "testing/standin/desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "platform/input_codes.h"
#include "testing/standin/desktop_layout.h"
#include "testing/standin/desktop_programs.h"
#include "testing/standin/recent_records.h"
#include "text/utf.h"

namespace quillon {

namespace {

// Returned by a successful install; both are non-zero, since 0 reports a failed install.
constexpr HookHandle KEYBOARD_HOOK_HANDLE = 0xB001;
constexpr HookHandle MOUSE_HOOK_HANDLE = 0xB002;

std::string hex(unsigned value, int digits) {
    // Zero-padded upper-case hex: hex(0x1B, 4) gives "001B".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

std::string describe_record(const KeyInputRecord& record) {
    std::string line = (record.flags & input_flag::key_up) ? "up   " : "down ";
    // For unicode records, scan carries the UTF-16 unit, so it is printed as U+ and the vk is left
    // out.
    if (record.flags & input_flag::unicode) {
        line += "unicode U+" + hex(record.scan, 4);
    } else {
        line += "vk 0x" + hex(record.vk, 2) + " scan 0x" + hex(record.scan, 2);
        if (record.flags & input_flag::extended_key) line += " extended";
    }
    // Printed as two 8-digit halves because %X takes an unsigned int; the extra_info 0x1 prints as
    // fifteen zeros followed by 1.
    line += " tag 0x" + hex(static_cast<unsigned>(record.extra_info >> 32), 8) +
            hex(static_cast<unsigned>(record.extra_info & 0xFFFFFFFFu), 8);
    return line;
}

}  // namespace

Desktop::Desktop() { reset(); }

// The desktop itself answers four of the ports; the rest point at the parts it owns, so they stay
// valid as long as the desktop does.
Ports Desktop::ports() {
    return Ports{.hooks = this,
                 .key_state = this,
                 .input = this,
                 .foreground = this,
                 .registry = &registry_,
                 .clock = &clock_,
                 .environment = &environment_,
                 .files = &files_,
                 .clipboard = &clipboard_};
}

// Leaves the hook procedures, the window and process counters, and the trace and change callbacks
// as they are; the clipboard is replaced by a fresh one.
void Desktop::reset() {
    down_.fill(false);
    caps_lock_ = false;
    windows_.clear();
    foreground_ = 0;
    notification_state_ = NOTIFICATION_STATE_ACCEPTS_NOTIFICATIONS;
    in_flight_.clear();
    holding_ = false;
    next_send_limit_.reset();
    input_blocked_ = false;
    press_during_send_.reset();
    send_throws_ = false;
    sent_.clear();
    translation_fails_ = false;
    translation_throws_ = false;
    registry_.clear();
    environment_.clear();
    files_.reset();
    clipboard_ = StandinClipboard{};
}

WindowHandle Desktop::open_app(std::string_view exe) {
    const AppInstall install = app_install(exe);
    DesktopWindow window;
    window.handle = next_window_;
    // Windows step by 0x10 and process ids by 4, so each opened app gets distinct values that
    // never repeat across reset.
    next_window_ += 0x10;
    window.process_id = next_process_id_;
    next_process_id_ += 4;
    window.exe = std::string(exe);
    window.path = install.path;
    window.openable = install.openable;
    windows_.push_back(std::move(window));
    // The newest window becomes the foreground one, so typing goes to it.
    foreground_ = windows_.back().handle;
    trace("window 0x" + hex(static_cast<unsigned>(foreground_), 5) + " " + install.path +
          (install.openable ? "" : " (process cannot be opened)"));
    tell_change_listener();
    return foreground_;
}

void Desktop::focus(WindowHandle window) {
    // The handle is not checked; keys sent to an unknown foreground window change only the key
    // state.
    foreground_ = window;
    tell_change_listener();
}

const DesktopWindow* Desktop::window(WindowHandle handle) const {
    for (const DesktopWindow& w : windows_) {
        if (w.handle == handle) return &w;
    }
    return nullptr;
}

DesktopWindow* Desktop::window_mut(WindowHandle handle) { return const_cast<DesktopWindow*>(window(handle)); }

std::string Desktop::field_text(WindowHandle handle) const {
    const DesktopWindow* w = window(handle);
    return w == nullptr ? std::string() : field_text_utf8(w->field);
}

std::vector<std::uint16_t> Desktop::keys_left_down() const {
    // Merges every window's keys into one sorted list, so a key still down in two windows appears
    // once.
    std::set<std::uint16_t> keys;
    for (const DesktopWindow& w : windows_) keys.insert(w.keys_down.begin(), w.keys_down.end());
    return {keys.begin(), keys.end()};
}

bool Desktop::key_is_down(std::uint16_t vk) const { return held(vk); }

bool Desktop::held(std::uint16_t vk) const {
    switch (vk) {
        // The generic Shift, Ctrl and Alt codes count as held when either side is down; codes of
        // 256 and above are never held.
        case vk::shift: return down_[vk::shift] || down_[vk::lshift] || down_[vk::rshift];
        case vk::control: return down_[vk::control] || down_[vk::lcontrol] || down_[vk::rcontrol];
        case vk::menu: return down_[vk::menu] || down_[vk::lmenu] || down_[vk::rmenu];
        default: return vk < 256 && down_[vk];
    }
}

// ---- Typing ----

void Desktop::key_down(std::uint16_t vk) {
    // Settling after the key delivers any records that the hook procedure injected while handling
    // it.
    deliver({vk, us_scan_code(vk), false, false, is_extended_key(vk), 0});
    settle();
}

void Desktop::key_up(std::uint16_t vk) {
    deliver({vk, us_scan_code(vk), true, false, is_extended_key(vk), 0});
    settle();
}

void Desktop::release_unseen(std::uint16_t vk) {
    // Clears the key without calling the hooks or the change listener, as if the release had never
    // been seen.
    if (vk < 256) down_[vk] = false;
    for (DesktopWindow& w : windows_) w.keys_down.erase(vk);
    trace("key      up   vk 0x" + hex(vk, 2) + " (unseen by the hooks)");
}

void Desktop::tap(std::uint16_t vk) {
    key_down(vk);
    key_up(vk);
}

void Desktop::type_char(char32_t ch) {
    const auto stroke = us_layout_key(ch);
    // A character with no key on the US layout is sent as UTF-16 packets; a character outside the
    // BMP becomes two surrogate units, each pressed and released.
    if (!stroke) {
        std::u16string units;
        append_utf16(units, ch);
        for (char16_t unit : units) type_unicode_unit(unit);
        return;
    }
    // Caps Lock turns a letter's case around; Shift turns it back.
    const bool letter = stroke->vk >= 'A' && stroke->vk <= 'Z';
    // Letters only: with Caps Lock on, 'a' needs Shift and 'A' does not; digits and symbols ignore
    // Caps Lock.
    const bool want_shift = letter && caps_lock_ ? !stroke->shift : stroke->shift;
    // Left Shift is pressed and released only when no Shift is already held, so a Shift the test
    // holds is left alone.
    const bool press_shift = want_shift && !held(vk::shift);
    if (press_shift) key_down(vk::lshift);
    tap(stroke->vk);
    if (press_shift) key_up(vk::lshift);
}

void Desktop::type_text(std::string_view utf8) {
    for (char32_t ch : utf8_to_u32(utf8)) type_char(ch);
}

void Desktop::type_unicode_unit(char16_t unit) {
    // Each half settles on its own, so injected input from the down event arrives before the up
    // event.
    deliver({vk::packet, unit, false, false, false, 0});
    settle();
    deliver({vk::packet, unit, true, false, false, 0});
    settle();
}

void Desktop::click(std::uintptr_t button_down_message) {
    MouseHookProc proc;
    {
        std::lock_guard lock(hook_mutex_);
        // The procedure is copied under the lock and called without it, so it may install or
        // remove hooks itself.
        proc = mouse_proc_;
    }
    const MouseHookEvent event{};
    // Raising the depth stops settle from delivering injected records in the middle of the click.
    ++delivery_depth_;
    const auto press = proc ? proc(0, button_down_message, event) : 0;
    trace(std::string("mouse button down -> ") + (press == 0 ? "passed" : "swallowed"));
    // The up message is taken as the down message plus one; its result is ignored.
    if (proc) proc(0, button_down_message + 1, event);
    trace("mouse button up");
    --delivery_depth_;
    settle();
}

// ---- Synthetic input ----

void Desktop::hold_injected(bool hold) {
    holding_ = hold;
    // Turning holding off delivers everything queued meanwhile.
    if (!hold) settle();
}

void Desktop::release_injected() {
    const bool was_holding = holding_;
    holding_ = false;
    // Flushes the queue once and then restores the previous holding state.
    settle();
    holding_ = was_holding;
}

void Desktop::drop_injected() {
    trace("dropped " + std::to_string(in_flight_.size()) + " records in flight");
    in_flight_.clear();
}

std::uint32_t Desktop::send_input(std::span<const KeyInputRecord> records) {
    // The test can make this call throw, and that happens before any record is recorded or queued.
    if (send_throws_) throw std::runtime_error("stand-in input fault");
    if (press_during_send_) {
        const std::uint16_t vk = *press_during_send_;
        press_during_send_.reset();
        // A one-shot physical press, delivered before the records are queued, so it reaches the
        // hooks ahead of them.
        deliver({vk, us_scan_code(vk), false, false, is_extended_key(vk), 0});
    }
    std::uint32_t inserted = static_cast<std::uint32_t>(records.size());
    if (input_blocked_) inserted = 0;
    if (next_send_limit_) {
        // One-shot limit: five records with a limit of 3 queue the first three, return 3 and trace
        // the rest as not inserted.
        inserted = std::min(inserted, *next_send_limit_);
        next_send_limit_.reset();
    }
    // Every record is kept in the recent-send list, inserted or not.
    keep_recent(sent_, std::vector<KeyInputRecord>(records.begin(), records.end()));
    trace("send " + std::to_string(records.size()) + " records, " + std::to_string(inserted) + " inserted");
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        const KeyInputRecord& record = records[i];
        trace("  " + describe_record(record) + (i < inserted ? "" : " (not inserted)"));
        if (i >= inserted) continue;
        StreamEvent event;
        const bool unicode = (record.flags & input_flag::unicode) != 0;
        event.vk = unicode ? vk::packet : record.vk;
        event.scan = record.scan;
        event.up = (record.flags & input_flag::key_up) != 0;
        event.injected = true;
        event.extended = (record.flags & input_flag::extended_key) != 0;
        event.extra_info = record.extra_info;
        // Queued only; delivery waits for the next settle, such as the next key the test sends.
        in_flight_.push_back(event);
    }
    return inserted;
}

void Desktop::settle() {
    // Records injected from inside a hook procedure wait until the outermost delivery returns,
    // then arrive first-in first-out.
    if (delivery_depth_ > 0) return;
    while (!holding_ && !in_flight_.empty()) {
        const StreamEvent event = in_flight_.front();
        in_flight_.pop_front();
        deliver(event);
    }
}

void Desktop::deliver(const StreamEvent& event) {
    KeyboardHookProc proc;
    {
        std::lock_guard lock(hook_mutex_);
        proc = keyboard_proc_;
    }
    const bool ctrl = held(vk::control);
    // An Alt key going down counts as held already, so its own down is a system key.
    const bool alt = held(vk::menu) || (is_alt_key(event.vk) && !event.up);
    // With Alt held (and no Ctrl) the system reports system keys, as it does
    // for Alt itself and F10.
    const bool system_key = (alt && !ctrl) || event.vk == vk::f10;
    std::uintptr_t message = event.up ? (system_key ? hook_msg::sys_key_up : hook_msg::key_up)
                                      : (system_key ? hook_msg::sys_key_down : hook_msg::key_down);
    KeyHookEvent hook_event;
    hook_event.vk_code = event.vk;
    hook_event.scan_code = event.scan;
    hook_event.flags = (event.extended ? key_flag::extended : 0u) | (event.injected ? key_flag::injected : 0u) |
                       (held(vk::menu) ? key_flag::alt_down : 0u) | (event.up ? key_flag::up : 0u);
    hook_event.extra_info = event.extra_info;

    ++delivery_depth_;
    const std::intptr_t result = proc ? proc(0, message, hook_event) : 0;
    --delivery_depth_;
    // A non-zero result swallows the event: neither the key state nor any window sees it.
    const bool passed = result == 0;
    trace(std::string(event.injected ? "injected " : "key      ") + (event.up ? "up   " : "down ") +
          (event.vk == vk::packet ? "unicode U+" + hex(event.scan, 4) : "vk 0x" + hex(event.vk, 2)) +
          (passed ? " -> passed" : " -> swallowed"));
    if (passed) apply_to_desktop(event);
}

void Desktop::apply_to_desktop(const StreamEvent& event) {
    if (event.vk < 256) {
        // Caps Lock toggles only on a fresh press; a repeated down while it is already down leaves
        // it.
        if (!event.up && event.vk == vk::capital && !down_[vk::capital]) caps_lock_ = !caps_lock_;
        down_[event.vk] = !event.up;
    }
    DesktopWindow* target = window_mut(foreground_);
    if (target == nullptr) return;
    // A key-up removes the key from the foreground window only, and it does not tell the change
    // listener.
    if (event.up) {
        target->keys_down.erase(event.vk);
        return;
    }
    target->keys_down.insert(event.vk);
    apply_to_field(*target, event);
    tell_change_listener();
}

void Desktop::apply_to_field(DesktopWindow& window, const StreamEvent& event) {
    if (event.vk == vk::packet) {
        press_unicode_unit(window.field, static_cast<char16_t>(event.scan));
        return;
    }
    // Shortcuts type nothing into an edit box.
    if (held(vk::control) || held(vk::menu)) return;
    press_key(window.field, event.vk, us_layout_char(event.vk, held(vk::shift), caps_lock_, false));
}

void Desktop::trace(const std::string& line) {
    if (trace_) trace_(line);
}

void Desktop::tell_change_listener() {
    if (change_listener_) change_listener_();
}

// ---- HookPort ----

HookHandle Desktop::install_keyboard_hook(KeyboardHookProc proc) {
    std::lock_guard lock(hook_mutex_);
    // A requested install failure returns 0 and keeps the previous procedure.
    if (keyboard_install_fails_) return 0;
    keyboard_proc_ = proc;
    // Wakes wait_until_hooked, which rechecks under the same mutex.
    hook_changed_.notify_all();
    return KEYBOARD_HOOK_HANDLE;
}

HookHandle Desktop::install_mouse_hook(MouseHookProc proc) {
    std::lock_guard lock(hook_mutex_);
    if (mouse_install_fails_) return 0;
    mouse_proc_ = proc;
    hook_changed_.notify_all();
    return MOUSE_HOOK_HANDLE;
}

// The desktop applies an event itself once the procedure returned 0.
std::intptr_t Desktop::pass_key_event(HookHandle, int, std::uintptr_t, const KeyHookEvent&) { return 0; }
std::intptr_t Desktop::pass_mouse_event(HookHandle, int, std::uintptr_t, const MouseHookEvent&) { return 0; }

void Desktop::run_message_loop() {
    std::unique_lock lock(hook_mutex_);
    in_message_loop_ = true;
    hook_changed_.notify_all();
    // Blocks until end_message_loop; the flag is cleared afterwards, so the next loop waits again.
    hook_changed_.wait(lock, [this] { return loop_end_requested_; });
    loop_end_requested_ = false;
    in_message_loop_ = false;
}

void Desktop::end_message_loop() {
    std::lock_guard lock(hook_mutex_);
    loop_end_requested_ = true;
    hook_changed_.notify_all();
}

bool Desktop::wait_until_hooked() {
    std::unique_lock lock(hook_mutex_);
    // Waits at most five seconds and reports true only when the loop is running and a keyboard
    // procedure is installed.
    hook_changed_.wait_for(lock, std::chrono::seconds(5), [this] { return in_message_loop_; });
    return in_message_loop_ && keyboard_proc_ != nullptr;
}

void Desktop::unhook() {
    std::lock_guard lock(hook_mutex_);
    keyboard_proc_ = nullptr;
    mouse_proc_ = nullptr;
    // Also clears requested install failures and any pending end request, so the next run starts
    // without them.
    keyboard_install_fails_ = false;
    mouse_install_fails_ = false;
    loop_end_requested_ = false;
}

bool Desktop::keyboard_hooked() const {
    std::lock_guard lock(hook_mutex_);
    return keyboard_proc_ != nullptr;
}

bool Desktop::mouse_hooked() const {
    std::lock_guard lock(hook_mutex_);
    return mouse_proc_ != nullptr;
}

void Desktop::fail_hook_install(bool keyboard, bool mouse) {
    std::lock_guard lock(hook_mutex_);
    keyboard_install_fails_ = keyboard;
    mouse_install_fails_ = mouse;
}

// ---- KeyStatePort ----

std::uint16_t Desktop::async_key_state(int vk) {
    // Codes outside 0 to 255 read as up.
    return (vk >= 0 && vk < 256 && held(static_cast<std::uint16_t>(vk))) ? KEY_STATE_DOWN : 0;
}

std::uint16_t Desktop::key_state(int vk) {
    std::uint16_t state = async_key_state(vk);
    // Only Caps Lock reports the toggled bit.
    if (vk == vk::capital && caps_lock_) state |= KEY_STATE_TOGGLED;
    return state;
}

int Desktop::to_unicode(std::uint32_t vk, std::uint32_t, const KeyboardState& keys, std::span<char16_t> buffer,
                        std::uint32_t) {
    if (translation_throws_) throw std::runtime_error("stand-in layout fault");
    if (translation_fails_ || buffer.empty() || vk > 255) return 0;
    // Reads the caller's key array, not the desktop's: the high bit means down and the low bit of
    // Caps Lock means toggled.
    auto down = [&](std::uint16_t key) { return (keys[key] & 0x80) != 0; };
    const bool shift = down(vk::shift) || down(vk::lshift) || down(vk::rshift);
    const bool ctrl = down(vk::control) || down(vk::lcontrol) || down(vk::rcontrol);
    const bool alt = down(vk::menu) || down(vk::lmenu) || down(vk::rmenu);
    const bool caps = (keys[vk::capital] & 0x01) != 0;
    // Ctrl without Alt asks for the control character; Ctrl with Alt is treated as neither.
    const auto ch = us_layout_char(static_cast<std::uint16_t>(vk), shift, caps, ctrl && !alt);
    if (!ch) return 0;
    buffer[0] = *ch;
    return 1;
}

std::uint32_t Desktop::scan_code_of(std::uint32_t vk) {
    // Codes that do not fit 16 bits have no scan code.
    return vk > 0xFFFF ? 0 : us_scan_code(static_cast<std::uint16_t>(vk));
}

// ---- ForegroundPort ----

std::uint32_t Desktop::window_process_id(WindowHandle handle) {
    const DesktopWindow* w = window(handle);
    return w == nullptr ? 0 : w->process_id;
}

std::optional<std::u16string> Desktop::process_image_path(std::uint32_t process_id, std::size_t capacity) {
    for (const DesktopWindow& w : windows_) {
        // The first window with this process id decides; a process that cannot be opened has no
        // path.
        if (w.process_id != process_id) continue;
        if (!w.openable) return std::nullopt;
        std::u16string path = utf8_to_utf16(w.path);
        // The system's query fails when the path and its null do not fit.
        if (path.size() + 1 > capacity) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

Desktop& standin_desktop() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static Desktop* const desktop = new Desktop();
    return *desktop;
}

}  // namespace quillon
