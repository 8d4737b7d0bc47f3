#include "platform/windows_input/hook_procs.h"

#include <optional>
#include <string>

#include "platform/input_codes.h"
#include "platform/windows_input/calculator.h"
#include "platform/windows_input/composition.h"
#include "platform/windows_input/foreground.h"
#include "platform/windows_input/hotkey.h"
#include "platform/windows_input/key_translate.h"
#include "platform/windows_input/program_context.h"
#include "platform/windows_input/synthetic_input.h"
#include "platform/windows_input/ui_tasks.h"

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
    return ports().hooks->pass_key_event(0, code, message, event);
}

// What the decision under the lock leaves to do once the lock is released.
struct KeyVerdict {
    enum class Kind { pass, swallow, type_action, reinject_down, reinject_up };
    Kind kind = Kind::pass;
    OutputAction action;
    bool browser = false;
    // Characters of a calculation's result already in the ring of recent
    // characters, which must go again if the result is never typed.
    std::size_t result_chars = 0;
    // A language toggle made by this key, announced once the lock is released.
    ModeEffects toggle;
};

KeyVerdict pass_verdict() { return {}; }
KeyVerdict swallow_verdict() { return {KeyVerdict::Kind::swallow, {}, false}; }

// A key-up gets the treatment of its hold's key-downs. An up must reach the
// application whenever any down of this hold did, or the key sticks there:
// behind a re-injected down (so that it cannot overtake it), else directly.
// Whatever happens, the key's record ends with its hold.
KeyVerdict decide_key_up(HookState& state, std::uint16_t vk) {
    track_modifiers(state, vk, false);
    ModeEffects toggle = hotkey_key_up(state, vk);
    const bool was_passed = state.passed.remove(vk);
    const bool was_swallowed = state.swallowed.remove(vk);
    const bool was_deferred = state.deferred.remove(vk);
    KeyVerdict verdict = pass_verdict();
    if (was_deferred) {
        verdict.kind = KeyVerdict::Kind::reinject_up;
    } else if (!was_passed && was_swallowed) {
        verdict = swallow_verdict();
    }
    verdict.toggle = std::move(toggle);
    return verdict;
}

// Ctrl and Alt released while the hook did not see it (a secure desktop, a
// hook timeout) would block composition for good; the real keyboard tells.
void resync_modifiers(HookState& state) {
    KeyStatePort& keys = *ports().key_state;
    if (state.ctrl_down && !async_down(keys, vk::control)) track_modifiers(state, vk::control, false);
    if (state.alt_down && !async_down(keys, vk::menu)) track_modifiers(state, vk::menu, false);
}

KeyVerdict decide_key_down(HookState& state, std::uint16_t vk, const KeyHookEvent& event) {
    const bool modifier = is_modifier_key(vk);
    const std::int32_t ch = (modifier || vk == vk::packet) ? NO_KEY_CHAR : vk_to_char(vk, event.scan_code);
    if (vk == vk::back) {
        state.recent_chars.pop_newest();
    } else if (ch != NO_KEY_CHAR) {
        push_recent_char(state, static_cast<char32_t>(ch));
    }

    if (ch != NO_KEY_CHAR) {
        if (auto text = run_quick_calc(state, vk, static_cast<char32_t>(ch))) {
            const std::size_t result_chars = text->size() - 1;  // ASCII after the "="
            return {KeyVerdict::Kind::type_action, OutputAction{std::move(*text), 0, 0, 0}, false, result_chars};
        }
    }

    track_modifiers(state, vk, true);
    if (std::optional<ModeEffects> toggle = hotkey_key_down(state, vk)) {
        state.swallowed.insert(vk);
        KeyVerdict verdict = swallow_verdict();
        verdict.toggle = std::move(*toggle);
        return verdict;
    }
    if (modifier) return pass_verdict();

    if ((event.flags & key_flag::injected) == 0) resync_modifiers(state);
    KeyStatePort& keys = *ports().key_state;
    state.win_down = async_down(keys, vk::lwin) || async_down(keys, vk::rwin);

    if (auto action = compose_key(state, vk, ch)) {
        if (!state.passed.contains(vk)) state.swallowed.insert(vk);
        return {KeyVerdict::Kind::type_action, std::move(*action), state.app_class.browser};
    }
    if (injection_in_flight()) {
        state.deferred.insert(vk);
        return {KeyVerdict::Kind::reinject_down, {}, false};
    }
    state.passed.insert(vk);
    return pass_verdict();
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
        state.swallowed.remove(vk);
        state.passed.insert(vk);
        // The "=" reaches the application; the result never did.
        for (std::size_t i = 0; i < result_chars; ++i) state.recent_chars.pop_newest();
    }
    return nothing_inserted;
}

// A held-back key whose re-injection was refused passes itself after all.
void recover_from_refused_reinjection(std::uint16_t vk) {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return;
    guard.state().deferred.remove(vk);
    guard.state().passed.insert(vk);
}

// A failure while sending, after the lock was released: the caller passes the
// key on, so its key-up must follow it, and the word is no longer known to
// match the screen.
void recover_from_failed_send(std::uint16_t vk, bool key_down) noexcept {
    try {
        HookStateGuard guard = lock_hook_state();
        if (!guard.exists()) return;
        if (key_down) {
            guard.state().deferred.remove(vk);
            guard.state().passed.insert(vk);
        }
        guard.mark_damaged();
    } catch (...) {
        // Nothing more can be done; the event still goes on.
    }
}

std::intptr_t carry_out(const KeyVerdict& verdict, int code, std::uintptr_t message, const KeyHookEvent& event) {
    const auto vk = static_cast<std::uint16_t>(event.vk_code);
    switch (verdict.kind) {
    case KeyVerdict::Kind::pass:
        return pass_on(code, message, event);
    case KeyVerdict::Kind::swallow:
        return SWALLOW;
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
    case KeyVerdict::Kind::reinject_up:
        return reinject_key(event, true) ? SWALLOW : pass_on(code, message, event);
    }
    return pass_on(code, message, event);
}

std::intptr_t decide_and_act(int code, std::uintptr_t message, const KeyHookEvent& event) {
    const auto vk = static_cast<std::uint16_t>(event.vk_code);
    KeyVerdict verdict;
    ModeEffects followed_foreground;
    {
        HookStateGuard guard = lock_hook_state();
        HookState* repaired = guard.repaired_state();
        if (repaired == nullptr) return pass_on(code, message, event);
        HookState& state = *repaired;
        const WindowHandle foreground = ports().foreground->foreground_window();
        if (foreground != state.last_foreground) followed_foreground = classify_foreground_app(state, foreground);

        if (state.app_class.pass_through) {
            // The application gets the event untouched, but the key's record
            // still follows its hold, so that nothing sticks after leaving.
            if (is_key_down_message(message)) {
                state.passed.insert(vk);
                verdict = pass_verdict();
            } else {
                state.passed.remove(vk);
                state.swallowed.remove(vk);
                // A press injected again may still be on its way behind own
                // input: its release goes the same way, or it would overtake it.
                verdict = state.deferred.remove(vk) ? KeyVerdict{KeyVerdict::Kind::reinject_up, {}, false}
                                                    : pass_verdict();
            }
        } else {
            verdict = is_key_down_message(message) ? decide_key_down(state, vk, event) : decide_key_up(state, vk);
        }
    }
    // Rarely anything: most keys change neither the mode nor the foreground.
    if (followed_foreground.shows_anything()) announce(followed_foreground);
    if (verdict.toggle.shows_anything()) announce(verdict.toggle);
    try {
        return carry_out(verdict, code, message, event);
    } catch (...) {
        recover_from_failed_send(vk, is_key_down_message(message));
        throw;
    }
}

}  // namespace

bool injection_in_flight() {
    ProgramContext& context = program_context();
    if (context.injected_in_flight.load() == 0) return false;
    const std::uint64_t now = now_ms();
    const std::uint64_t last = context.last_send_ms.load();
    const std::uint64_t elapsed = now > last ? now - last : 0;
    if (elapsed <= INJECTION_IN_FLIGHT_MS) return true;
    context.injected_in_flight.store(0);
    return false;
}

std::intptr_t keyboard_hook_proc(int code, std::uintptr_t message, const KeyHookEvent& event) noexcept {
    try {
        if (event.extra_info == INJECTED_TAG) {
            take_back_injected(1);
            return pass_on(code, message, event);
        }
        if (program_context().sending_input.load()) return pass_on(code, message, event);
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
    ProgramContext& context = program_context();
    if (code >= 0 && is_button_press(message)) {
        try {
            HookStateGuard guard = lock_hook_state();
            if (guard.exists() && !guard.damaged()) mouse_button_pressed(guard.state());
        } catch (...) {
            // Nothing of the state was touched: the event still goes on.
        }
    }
    try {
        return ports().hooks->pass_mouse_event(context.mouse_hook.load(), code, message, event);
    } catch (...) {
        return 0;
    }
}

}  // namespace quillon
