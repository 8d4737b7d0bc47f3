#include "keyboard/hotkey.h"

#include "platform/input_codes.h"

namespace quillon {

namespace {

bool all_modifiers_up(const HookState& state) {
    return !state.ctrl_down && !state.shift_down && !state.alt_down;
}

// The release of this key may end a Ctrl+Shift or Alt+Shift hold.
bool releases_combo(HotkeyMode mode, std::uint16_t key) {
    switch (mode) {
        case HotkeyMode::CtrlShift: return is_shift_key(key) || is_ctrl_key(key);
        case HotkeyMode::AltShift: return is_shift_key(key) || is_alt_key(key);
        case HotkeyMode::CtrlSpace: return false;
    }
    return false;
}

// Records one key of a pair going down or up; returns whether the pair is
// still down.
bool follow_key(PairKeysDown& keys, bool right, bool down) {
    (right ? keys.right : keys.left) = down;
    if (!down) keys.unknown_side = false;
    return keys.any();
}

void follow_hotkey_hold(HookState& state) {
    const bool pair_held =
        (state.hotkey_mode == HotkeyMode::CtrlShift && state.ctrl_down && state.shift_down) ||
        (state.hotkey_mode == HotkeyMode::AltShift && state.alt_down && state.shift_down);
    if (pair_held) {
        state.hotkey_hold.armed = true;
        return;
    }
    // A new hold starts only once every modifier is up.
    if (all_modifiers_up(state)) {
        state.hotkey_hold.clear();
    }
}

}  // namespace

void track_modifiers(HookState& state, std::uint16_t key, bool down) {
    if (is_shift_key(key)) state.shift_down = follow_key(state.shift_keys, key == vk::rshift, down);
    if (is_ctrl_key(key)) state.ctrl_down = follow_key(state.ctrl_keys, key == vk::rcontrol, down);
    if (is_alt_key(key)) state.alt_down = follow_key(state.alt_keys, key == vk::rmenu, down);
    follow_hotkey_hold(state);
}

void track_caps_lock(HookState& state, std::uint16_t key, bool down) {
    if (key != vk::capital) return;
    if (down && !state.caps_lock_key_down) state.caps_lock_on = !state.caps_lock_on;
    state.caps_lock_key_down = down;
}

void release_modifier_pair(HookState& state, std::uint16_t key) {
    auto release = [](PairKeysDown& keys, bool& flag) {
        keys = {};
        flag = false;
    };
    if (is_shift_key(key)) release(state.shift_keys, state.shift_down);
    if (is_ctrl_key(key)) release(state.ctrl_keys, state.ctrl_down);
    if (is_alt_key(key)) release(state.alt_keys, state.alt_down);
    follow_hotkey_hold(state);
}

std::optional<ModeEffects> hotkey_key_down(HookState& state, std::uint16_t key) {
    if (state.hotkey_mode == HotkeyMode::CtrlSpace) {
        if (state.ctrl_down && key == vk::space && !state.hotkey_hold.fired) {
            state.hotkey_hold.fired = true;
            return toggle_mode(state);
        }
        return std::nullopt;
    }
    if (!is_modifier_key(key)) state.hotkey_hold.interrupted = true;
    return std::nullopt;
}

ModeEffects hotkey_key_up(HookState& state, std::uint16_t key) {
    if (!releases_combo(state.hotkey_mode, key)) return {};
    if (state.hotkey_hold.armed && !state.hotkey_hold.interrupted && !state.hotkey_hold.fired) {
        state.hotkey_hold.fired = true;
        return toggle_mode(state);
    }
    return {};
}

void hotkey_mouse_button(HookState& state) {
    if (!all_modifiers_up(state)) state.hotkey_hold.interrupted = true;
}

}  // namespace quillon
