/*
 * Detects the language hotkey from the modifier flags that the hook tracks. For Ctrl+Space, the
 * toggle fires on the Space press while Ctrl is held. For Ctrl+Shift and Alt+Shift, it fires on
 * the release of either key of the pair, and only if both were held together and no other key or
 * mouse button came in between. hotkey_fired allows one toggle per hold, and every flag resets
 * once all modifiers are up. track_modifiers must run for a key before hotkey_key_down or
 * hotkey_key_up sees it.
 */
#include "platform/windows_input/hotkey.h"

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

}  // namespace

void track_modifiers(HookState& state, std::uint16_t key, bool down) {
    if (is_shift_key(key)) state.shift_down = down;
    if (is_ctrl_key(key)) state.ctrl_down = down;
    if (is_alt_key(key)) state.alt_down = down;

    // For example, Ctrl down then Shift down arms the combo; on Shift up the pair is no longer
    // held but Ctrl still is, so the flags are kept and hotkey_key_up toggles; on Ctrl up all are
    // up and the flags reset.
    const bool pair_held =
        (state.hotkey_mode == HotkeyMode::CtrlShift && state.ctrl_down && state.shift_down) ||
        (state.hotkey_mode == HotkeyMode::AltShift && state.alt_down && state.shift_down);
    if (pair_held) {
        state.combo_armed = true;
        return;
    }
    // A new hold starts only once every modifier is up.
    if (all_modifiers_up(state)) {
        state.combo_interrupted = false;
        state.combo_armed = false;
        state.hotkey_fired = false;
    }
}

std::optional<ModeEffects> hotkey_key_down(HookState& state, std::uint16_t key) {
    if (state.hotkey_mode == HotkeyMode::CtrlSpace) {
        // Auto-repeated Space presses while Ctrl stays down do not toggle again, because the fired
        // flag is cleared only once every modifier is up.
        if (state.ctrl_down && key == vk::space && !state.hotkey_fired) {
            state.hotkey_fired = true;
            return toggle_mode(state);
        }
        return std::nullopt;
    }
    // A non-modifier key during the hold, as in Ctrl+Shift+T, cancels the toggle for this hold.
    if (!is_modifier_key(key)) state.combo_interrupted = true;
    return std::nullopt;
}

ModeEffects hotkey_key_up(HookState& state, std::uint16_t key) {
    if (!releases_combo(state.hotkey_mode, key)) return {};
    // The fired flag stops the release of the pair's second key from toggling a second time.
    if (state.combo_armed && !state.combo_interrupted && !state.hotkey_fired) {
        state.hotkey_fired = true;
        return toggle_mode(state);
    }
    return {};
}

void hotkey_mouse_button(HookState& state) {
    // A mouse button pressed while any modifier is down, as in Ctrl+Shift+click, cancels the
    // combo.
    if (!all_modifiers_up(state)) state.combo_interrupted = true;
}

}  // namespace quillon
