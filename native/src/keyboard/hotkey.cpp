#include "keyboard/hotkey.h"

#include "platform/input_codes.h"

namespace quillon {

namespace {

// The release of this key may end a Ctrl+Shift or Alt+Shift hold.
bool releases_combo(HotkeyMode mode, std::uint16_t key) {
    switch (mode) {
        case HotkeyMode::CtrlShift: return is_shift_key(key) || is_ctrl_key(key);
        case HotkeyMode::AltShift: return is_shift_key(key) || is_alt_key(key);
        case HotkeyMode::CtrlSpace: return false;
    }
    return false;
}

// The pair of a Shift, Ctrl or Alt key; none for any other key. A switch, so
// that the usual key, none of the nine, costs two range tests.
PairKeysDown* pair_of(Modifiers& modifiers, std::uint16_t key) {
    switch (key) {
        case vk::shift:
        case vk::lshift:
        case vk::rshift: return &modifiers.shift;
        case vk::control:
        case vk::lcontrol:
        case vk::rcontrol: return &modifiers.ctrl;
        case vk::menu:
        case vk::lmenu:
        case vk::rmenu: return &modifiers.alt;
        default: return nullptr;
    }
}

// Records one key of a pair going down or up.
void follow_key(PairKeysDown& keys, bool right, bool down) {
    keys.set(right ? PairKeysDown::RIGHT : PairKeysDown::LEFT, down);
    if (!down) keys.set(PairKeysDown::UNKNOWN_SIDE, false);
}

void follow_hotkey_hold(HookState& state) {
    const Modifiers& held = state.modifiers;
    const bool pair_held = (state.hotkey_mode == HotkeyMode::CtrlShift && held.ctrl_down() && held.shift_down()) ||
                           (state.hotkey_mode == HotkeyMode::AltShift && held.alt_down() && held.shift_down());
    if (pair_held) {
        state.hotkey_hold.armed = true;
        return;
    }
    // A new hold starts only once every modifier is up.
    if (state.modifiers.all_up()) {
        state.hotkey_hold.clear();
    }
}

}  // namespace

void track_modifiers(HookState& state, std::uint16_t key, bool down) {
    if (PairKeysDown* keys = pair_of(state.modifiers, key)) {
        follow_key(*keys, key == vk::rshift || key == vk::rcontrol || key == vk::rmenu, down);
    }
    follow_hotkey_hold(state);
}

void track_caps_lock(HookState& state, std::uint16_t key, bool down) {
    if (key != vk::capital) return;
    Modifiers& modifiers = state.modifiers;
    if (down && !modifiers.caps_lock_key_down) modifiers.caps_lock_on = !modifiers.caps_lock_on;
    modifiers.caps_lock_key_down = down;
}

void release_modifier_pair(HookState& state, std::uint16_t key) {
    if (is_shift_key(key)) state.modifiers.shift = {};
    if (is_ctrl_key(key)) state.modifiers.ctrl = {};
    if (is_alt_key(key)) state.modifiers.alt = {};
    follow_hotkey_hold(state);
}

std::optional<ModeEffects> hotkey_key_down(HookState& state, std::uint16_t key) {
    if (state.hotkey_mode == HotkeyMode::CtrlSpace) {
        if (state.modifiers.ctrl_down() && key == vk::space && !state.hotkey_hold.fired) {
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
    if (!state.modifiers.all_up()) state.hotkey_hold.interrupted = true;
}

}  // namespace quillon
