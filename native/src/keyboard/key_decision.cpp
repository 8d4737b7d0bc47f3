#include "keyboard/key_decision.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/input_codes.h"
#include "keyboard/calculator.h"
#include "keyboard/hotkey.h"

namespace quillon {

namespace {

// A press starts a new hold of the key: a release sent for an earlier one is
// no longer awaited. (A late press still watched stays so: it may come after
// this hold.)
void follow_new_hold(HookState& state, std::uint16_t vk, bool extended) {
    state.keys.releases_sent.remove(vk);
    if (extended) {
        state.keys.extended_keys.insert(vk);
    } else {
        state.keys.extended_keys.remove(vk);
    }
}

// The release goes out again behind own input; the keyboard state is to show
// it arrived.
KeyVerdict release_sent_again(HookState& state, std::uint16_t vk) {
    state.keys.releases_sent.insert(vk);
    KeyVerdict verdict;
    verdict.kind = KeyVerdict::Kind::reinject_up;
    return verdict;
}

KeyVerdict verdict_of(KeyVerdict::Kind kind) {
    KeyVerdict verdict;
    verdict.kind = kind;
    return verdict;
}

KeyVerdict pass_verdict() { return {}; }
KeyVerdict swallow_verdict() { return verdict_of(KeyVerdict::Kind::swallow); }

KeyVerdict type_verdict(OutputAction action, bool browser, std::size_t result_chars) {
    KeyVerdict verdict = verdict_of(KeyVerdict::Kind::type_action);
    verdict.action = std::move(action);
    verdict.browser = browser;
    verdict.result_chars = result_chars;
    return verdict;
}

// The ring of recent characters follows what the application receives, for
// the calculator to read back.
void record_character(HookState& state, const KeyDown& key) {
    if (key.vk == vk::back) {
        state.recent_chars.pop_newest();
    } else if (key.ch != NO_KEY_CHAR) {
        push_recent_char(state, static_cast<char32_t>(key.ch));
    }
}

std::optional<KeyVerdict> quick_calculation(HookState& state, const KeyDown& key) {
    if (key.ch == NO_KEY_CHAR) return std::nullopt;
    auto text = run_quick_calc(state, key.vk, static_cast<char32_t>(key.ch));
    if (!text) return std::nullopt;
    const std::size_t result_chars = text->size() - 1;  // ASCII after the "="
    return type_verdict(OutputAction{std::move(*text), 0, 0, 0}, false, result_chars);
}

std::optional<KeyVerdict> language_hotkey(HookState& state, const KeyDown& key) {
    track_modifiers(state, key.vk, true);
    std::optional<ModeEffects> toggle = hotkey_key_down(state, key.vk);
    if (!toggle) return std::nullopt;
    state.keys.swallowed.insert(key.vk);
    KeyVerdict verdict = swallow_verdict();
    verdict.toggle = std::move(*toggle);
    return verdict;
}

// Ctrl and Alt released while the hook did not see it (a secure desktop, a
// hook timeout) would block composition for good; the real keyboard tells,
// except while own input is in flight: a press held back behind it has not
// reached the keyboard state yet.
void resync_modifiers(HookState& state, const KeyDown& key) {
    if (!key.injected && !key.own_input_in_flight) {
        if (state.modifiers.ctrl_down() && !key.ctrl_held) release_modifier_pair(state, vk::control);
        if (state.modifiers.alt_down() && !key.alt_held) release_modifier_pair(state, vk::menu);
    }
    state.modifiers.win_down = key.win_held;
}

// An event of the key went out again behind own input and may not have
// reached the keyboard state yet.
bool has_events_held_back(const HookState& state, std::uint16_t vk) {
    return state.keys.deferred.contains(vk) || state.keys.releases_sent.contains(vk);
}

// A Shift key released where the hook did not see it must not turn the keys
// typed later behind own input: a key the hook holds down is up once the
// keyboard state shows it up, unless (with own input in flight) an event of
// it waits behind that input.
void forget_shift_released_unseen(HookState& state, const KeyDown& key) {
    const bool in_flight = key.own_input_in_flight;
    if (!in_flight && !key.shift_held) {
        if (state.modifiers.shift_down()) release_modifier_pair(state, vk::shift);
        return;
    }
    PairKeysDown& keys = state.modifiers.shift;
    const bool left_waits =
        in_flight && (has_events_held_back(state, vk::lshift) || has_events_held_back(state, vk::shift));
    const bool right_waits = in_flight && has_events_held_back(state, vk::rshift);
    const bool left_gone = keys.held(PairKeysDown::LEFT) && !key.left_shift_held && !left_waits;
    const bool right_gone = keys.held(PairKeysDown::RIGHT) && !key.right_shift_held && !right_waits;
    if (!left_gone && !right_gone) return;
    if (left_gone) keys.set(PairKeysDown::LEFT, false);
    if (right_gone) keys.set(PairKeysDown::RIGHT, false);
}

// Caps Lock is as the keyboard state shows it whenever none of its events
// waits behind own input, whatever the hook missed.
void follow_caps_lock_of_keyboard(HookState& state, const KeyDown& key) {
    if (key.own_input_in_flight && has_events_held_back(state, vk::capital)) return;
    state.modifiers.caps_lock_on = key.caps_lock_on;
    state.modifiers.caps_lock_key_down = key.caps_lock_key_held;
}

// Only a key that read the keyboard state tells.
void follow_keyboard_state(HookState& state, const KeyDown& key) {
    if (is_modifier_key(key.vk)) return;
    if (!key.injected) forget_shift_released_unseen(state, key);
    follow_caps_lock_of_keyboard(state, key);
}

// The key's character with the Shift and Caps Lock the hook has seen: behind
// own input in flight, the keyboard state may not show a Shift or Caps Lock
// event held back yet.
KeyDown with_keyboard_as_seen(const HookState& state, KeyDown key) {
    if (!key.own_input_in_flight) return key;
    const bool shift_turned = key.shift_held != state.modifiers.shift_down();
    const bool caps_turned = key.caps_lock_on != state.modifiers.caps_lock_on;
    if (shift_turned && caps_turned) {
        key.ch = key.ch_both_flipped;
    } else if (shift_turned) {
        key.ch = key.ch_shift_flipped;
    } else if (caps_turned) {
        key.ch = key.ch_caps_flipped;
    }
    return key;
}

std::optional<KeyVerdict> composition(HookState& state, const KeyDown& key) {
    auto action = compose_key(state, key.vk, key.ch);
    if (!action) return std::nullopt;
    if (!state.keys.passed.contains(key.vk)) state.keys.swallowed.insert(key.vk);
    return type_verdict(std::move(*action), state.app_class.browser, 0);
}

// A key that would pass while own input is still on its way would overtake
// it: it is held back and injected again behind it. A modifier passing at
// once is recorded in no set.
KeyVerdict pass_or_hold_back(HookState& state, const KeyDown& key) {
    if (key.own_input_in_flight) {
        state.keys.deferred.insert(key.vk);
        return verdict_of(KeyVerdict::Kind::reinject_down);
    }
    if (!is_modifier_key(key.vk)) state.keys.passed.insert(key.vk);
    return pass_verdict();
}

}  // namespace

KeyVerdict decide_key(HookState& state, const KeyDown& typed) {
    follow_keyboard_state(state, typed);
    const KeyDown key = with_keyboard_as_seen(state, typed);
    track_caps_lock(state, key.vk, true);
    follow_new_hold(state, key.vk, key.extended);
    record_character(state, key);
    if (auto verdict = quick_calculation(state, key)) return std::move(*verdict);
    if (auto verdict = language_hotkey(state, key)) return std::move(*verdict);
    // A modifier only changes what the next keys mean; the application sees
    // it in its place among them.
    if (is_modifier_key(key.vk)) return pass_or_hold_back(state, key);
    resync_modifiers(state, key);
    if (auto verdict = composition(state, key)) return std::move(*verdict);
    return pass_or_hold_back(state, key);
}

// An up must reach the application whenever any down of this hold did, or
// the key sticks there: behind a re-injected down (so that it cannot overtake
// it), else directly. The release of a modifier waits behind own input in
// flight like its press, so that the keys typed before it keep it. Whatever
// happens, the key's record ends with its hold.
KeyVerdict decide_key_up(HookState& state, const KeyUp& key) {
    const std::uint16_t vk = key.vk;
    track_modifiers(state, vk, false);
    track_caps_lock(state, vk, false);
    ModeEffects toggle = hotkey_key_up(state, vk);
    const bool was_passed = state.keys.passed.remove(vk);
    const bool was_swallowed = state.keys.swallowed.remove(vk);
    const bool was_deferred = state.keys.deferred.remove(vk);
    KeyVerdict verdict = pass_verdict();
    // A press sent again may still be on its way even when its record ended
    // (own input written off): the release goes behind it too.
    const bool press_may_wait =
        was_deferred || state.keys.releases_sent.contains(vk) || state.keys.late_presses_watched.contains(vk);
    if (press_may_wait || (is_modifier_key(vk) && key.own_input_in_flight)) {
        verdict = release_sent_again(state, vk);
    } else if (!was_passed && was_swallowed) {
        verdict = swallow_verdict();
    }
    verdict.toggle = std::move(toggle);
    return verdict;
}

KeyVerdict behind_sent_releases(HookState& state, KeyVerdict verdict, std::uint16_t vk, bool key_down) {
    if (verdict.kind != KeyVerdict::Kind::pass) return verdict;
    if (!key_down) {
        KeyVerdict behind = release_sent_again(state, vk);
        behind.toggle = std::move(verdict.toggle);
        return behind;
    }
    state.keys.passed.remove(vk);
    state.keys.deferred.insert(vk);
    verdict.kind = KeyVerdict::Kind::reinject_down;
    return verdict;
}

KeyVerdict decide_key_passing_through(HookState& state, std::uint16_t vk, bool key_down) {
    track_caps_lock(state, vk, key_down);
    if (key_down) {
        state.keys.releases_sent.remove(vk);
        state.keys.passed.insert(vk);
        return pass_verdict();
    }
    state.keys.passed.remove(vk);
    state.keys.swallowed.remove(vk);
    // A modifier pressed before the application came to the front is up now;
    // kept down, it would join the next key into a hotkey.
    track_modifiers(state, vk, false);
    // A press injected again may still be on its way behind own input: its
    // release goes the same way, or it would overtake it.
    return state.keys.deferred.remove(vk) ? release_sent_again(state, vk) : pass_verdict();
}

}  // namespace quillon
