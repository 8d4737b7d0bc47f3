#include "hook/hook_procs.h"

#include <optional>
#include <string>

#include "platform/input_codes.h"
#include "keyboard/composition.h"
#include "hook/foreground.h"
#include "keyboard/hotkey.h"
#include "keyboard/key_decision.h"
#include "keyboard/key_records.h"
#include "hook/key_translate.h"
#include "hook/keyboard_side_parts.h"
#include "hook/synthetic_input.h"

namespace quillon {

namespace {

constexpr std::intptr_t SWALLOW = 1;

bool is_key_down_message(std::uintptr_t message) {
    return message == hook_msg::key_down || message == hook_msg::sys_key_down;
}

bool is_key_message(std::uintptr_t message) {
    return is_key_down_message(message) || message == hook_msg::key_up || message == hook_msg::sys_key_up;
}

bool is_button_press(std::uintptr_t message) {
    return message == hook_msg::left_button_down || message == hook_msg::right_button_down ||
           message == hook_msg::middle_button_down;
}

std::intptr_t pass_on(int code, std::uintptr_t message, const KeyHookEvent& event) {
    return keyboard_side_ports().hooks->pass_key_event(0, code, message, event);
}

// Whether own input is still on its way, and whether this reading wrote off
// what never came back.
struct OwnInput {
    bool in_flight = false;
    bool written_off = false;
};

OwnInput own_input_now() {
    KeyboardSideParts& side = keyboard_side_parts();
    if (side.injected_in_flight.load() == 0) return {};
    const std::uint64_t now = now_ms(side);
    const std::uint64_t last = side.last_send_ms.load();
    const std::uint64_t elapsed = now > last ? now - last : 0;
    if (elapsed <= INJECTION_IN_FLIGHT_MS) return {true, false};
    side.injected_in_flight.store(0);
    return {false, true};
}

// The system's side of a key-down, read before the lock is taken so that the
// decision under it asks the system nothing. A modifier needs only whether
// own input is in flight.
KeyDown read_key_down(const KeyHookEvent& event) {
    KeyDown key;
    key.vk = static_cast<std::uint16_t>(event.vk_code);
    key.injected = (event.flags & key_flag::injected) != 0;
    key.extended = (event.flags & key_flag::extended) != 0;
    const OwnInput own_input = own_input_now();
    key.own_input_in_flight = own_input.in_flight;
    key.own_input_written_off = own_input.written_off;
    if (is_modifier_key(key.vk)) return key;
    KeyStatePort& keys = *keyboard_side_ports().key_state;
    key.shift_held = async_down(keys, vk::shift);
    key.right_shift_held = async_down(keys, vk::rshift);
    key.left_shift_held = async_down(keys, vk::lshift) || (key.shift_held && !key.right_shift_held);
    key.caps_lock_on = caps_lock_on();
    key.caps_lock_key_held = async_down(keys, vk::capital);
    if (key.vk != vk::packet) {
        const bool shift = key.shift_held;
        const bool caps = key.caps_lock_on;
        key.ch = vk_to_char_with(key.vk, event.scan_code, shift, caps);
        if (key.own_input_in_flight) {
            key.ch_shift_flipped = vk_to_char_with(key.vk, event.scan_code, !shift, caps);
            key.ch_caps_flipped = vk_to_char_with(key.vk, event.scan_code, shift, !caps);
            key.ch_both_flipped = vk_to_char_with(key.vk, event.scan_code, !shift, !caps);
        }
    }
    if (!key.injected) {
        key.ctrl_held = async_down(keys, vk::control);
        key.alt_held = async_down(keys, vk::menu);
    }
    key.win_held = async_down(keys, vk::lwin) || async_down(keys, vk::rwin);
    return key;
}

KeyUp read_key_up(const KeyHookEvent& event) {
    KeyUp key;
    key.vk = static_cast<std::uint16_t>(event.vk_code);
    key.extended = (event.flags & key_flag::extended) != 0;
    const OwnInput own_input = own_input_now();
    key.own_input_in_flight = own_input.in_flight;
    key.own_input_written_off = own_input.written_off;
    return key;
}

// A fault while reading the key is one in the decision: the event passes and
// the state, which may no longer match the screen, is marked damaged.
template <typename Read>
auto read_key_or_mark(Read read, const KeyHookEvent& event) {
    try {
        return read(event);
    } catch (...) {
        try {
            HookStateGuard guard = lock_hook_state();
            if (guard.exists()) guard.mark_damaged();
        } catch (...) {
            // The event still goes on.
        }
        throw;
    }
}

// When the system refused the whole correction, the key itself goes to the
// application after all; when it took only part, the screen no longer holds
// what the hook believes. Either way the word is forgotten.
bool recover_from_refused_send(std::uint16_t vk, bool nothing_inserted, std::size_t result_chars) {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return nothing_inserted;
    HookState& state = guard.state();
    reset_composition(state);
    if (nothing_inserted) {
        state.keys.swallowed.remove(vk);
        state.keys.passed.insert(vk);
        // The "=" reaches the application; the result never did.
        for (std::size_t i = 0; i < result_chars; ++i) state.recent_chars.pop_newest();
    }
    return nothing_inserted;
}

// A held-back key whose re-injection was refused passes itself after all.
void recover_from_refused_reinjection(std::uint16_t vk) {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return;
    guard.state().keys.deferred.remove(vk);
    guard.state().keys.passed.insert(vk);
}

// A failure while sending, after the lock was released: the caller passes the
// key on, so its key-up must follow it, and the word is no longer known to
// match the screen.
void recover_from_failed_send(std::uint16_t vk, bool key_down) noexcept {
    try {
        HookStateGuard guard = lock_hook_state();
        if (!guard.exists()) return;
        if (key_down) {
            guard.state().keys.deferred.remove(vk);
            guard.state().keys.passed.insert(vk);
        }
        guard.mark_damaged();
    } catch (...) {
        // Nothing more can be done; the event still goes on.
    }
}

// Releases lost on their way are sent again, each as the key's own release;
// one refused now is tried again at the next event.
void send_lost_releases(const KeySet& lost, const KeySet& extended) {
    lost.for_each([&](std::uint16_t vk) {
        KeyHookEvent release;
        release.vk_code = vk;
        release.scan_code = keyboard_side_ports().key_state->scan_code_of(vk);
        release.flags = key_flag::up | (extended.contains(vk) ? key_flag::extended : 0u);
        reinject_key(release, true);
    });
}

std::intptr_t carry_out(const KeyVerdict& verdict, int code, std::uintptr_t message, const KeyHookEvent& event) {
    const auto vk = static_cast<std::uint16_t>(event.vk_code);
    switch (verdict.kind) {
        case KeyVerdict::Kind::pass: return pass_on(code, message, event);
        case KeyVerdict::Kind::swallow: return SWALLOW;
        case KeyVerdict::Kind::type_action: {
            const OutputAction& action = verdict.action;
            const SendResult sent =
                send_output(action.backspaces, action.text, action.resend_key, action.vk, verdict.browser);
            if (sent.nothing_inserted() || sent.partly_inserted()) {
                if (recover_from_refused_send(vk, sent.nothing_inserted(), verdict.result_chars)) {
                    return pass_on(code, message, event);
                }
            }
            return SWALLOW;
        }
        case KeyVerdict::Kind::reinject_down:
            if (!reinject_key(event, false)) {
                recover_from_refused_reinjection(vk);
                return pass_on(code, message, event);
            }
            return SWALLOW;
        case KeyVerdict::Kind::reinject_up: return reinject_key(event, true) ? SWALLOW : pass_on(code, message, event);
    }
    return pass_on(code, message, event);
}

std::intptr_t decide_and_act(int code, std::uintptr_t message, const KeyHookEvent& event) {
    const auto vk = static_cast<std::uint16_t>(event.vk_code);
    const bool key_down = is_key_down_message(message);
    const KeyDown down = key_down ? read_key_or_mark(read_key_down, event) : KeyDown{};
    const KeyUp up = key_down ? KeyUp{} : read_key_or_mark(read_key_up, event);
    KeyVerdict verdict;
    ModeEffects followed_foreground;
    KeySet lost_releases;
    KeySet extended_keys;
    {
        HookStateGuard guard = lock_hook_state();
        HookState* repaired = guard.repaired_state();
        if (repaired == nullptr) return pass_on(code, message, event);
        HookState& state = *repaired;
        const WindowHandle foreground = keyboard_side_ports().foreground->foreground_window();
        if (foreground != state.last_foreground) followed_foreground = classify_foreground_app(state, foreground);
        const bool in_flight = key_down ? down.own_input_in_flight : up.own_input_in_flight;
        const bool written_off = key_down ? down.own_input_written_off : up.own_input_written_off;
        if (!in_flight) {
            lost_releases = settle_key_records(state, *keyboard_side_ports().key_state, written_off);
            if (!lost_releases.empty()) extended_keys = state.keys.extended_keys;
        }

        if (state.app_class.pass_through) {
            verdict = decide_key_passing_through(state, vk, key_down);
        } else {
            verdict = key_down ? decide_key(state, down) : decide_key_up(state, up);
        }
        if (!lost_releases.empty()) verdict = behind_sent_releases(state, std::move(verdict), vk, key_down);
    }
    // Rarely anything: most keys change neither the mode nor the foreground.
    if (followed_foreground.shows_anything()) announce_mode_effects(followed_foreground);
    if (verdict.toggle.shows_anything()) announce_mode_effects(verdict.toggle);
    try {
        if (!lost_releases.empty()) send_lost_releases(lost_releases, extended_keys);
        const std::intptr_t result = carry_out(verdict, code, message, event);
        hand_back_action_text(std::move(verdict.action.text));
        return result;
    } catch (...) {
        recover_from_failed_send(vk, key_down);
        throw;
    }
}

}  // namespace

bool injection_in_flight() { return own_input_now().in_flight; }

std::intptr_t keyboard_hook_proc(int code, std::uintptr_t message, const KeyHookEvent& event) noexcept {
    try {
        if (event.extra_info == INJECTED_TAG) {
            take_back_injected(1);
            return pass_on(code, message, event);
        }
        if (keyboard_side_parts().sending_input.load()) return pass_on(code, message, event);
        if (code < 0 || !is_key_message(message)) return pass_on(code, message, event);
        return decide_and_act(code, message, event);
    } catch (...) {
        // HOOK_STATE is marked damaged: by the guard when the fault came
        // during the decision, by the recovery when it came while sending.
        try {
            return pass_on(code, message, event);
        } catch (...) {
            return 0;
        }
    }
}

void mouse_button_pressed(HookState& state) {
    reset_composition(state);
    hotkey_mouse_button(state);
}

std::intptr_t mouse_hook_proc(int code, std::uintptr_t message, const MouseHookEvent& event) noexcept {
    KeyboardSideParts& side = keyboard_side_parts();
    if (code >= 0 && is_button_press(message)) {
        try {
            HookStateGuard guard = lock_hook_state();
            if (guard.exists() && !guard.damaged()) mouse_button_pressed(guard.state());
        } catch (...) {
            // Nothing of the state was touched: the event still goes on.
        }
    }
    try {
        return side.ports.hooks->pass_mouse_event(side.mouse_hook.load(), code, message, event);
    } catch (...) {
        return 0;
    }
}

}  // namespace quillon
