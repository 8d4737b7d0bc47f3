#include "platform/windows_input/hotkey.h"

namespace quillon {

namespace {

constexpr std::uint16_t VK_SPACE_KEY = 0x20;

bool is_shift_key(std::uint16_t vk) { return vk == 16 || vk == 160 || vk == 161; }
bool is_ctrl_key(std::uint16_t vk) { return vk == 17 || vk == 162 || vk == 163; }
bool is_alt_key(std::uint16_t vk) { return vk == 18 || vk == 164 || vk == 165; }

bool all_modifiers_up(const HookState& state) {
    return !state.ctrl_down && !state.shift_down && !state.alt_down;
}

// The release of this key may end a Ctrl+Shift or Alt+Shift hold.
bool releases_combo(HotkeyMode mode, std::uint16_t vk) {
    switch (mode) {
        case HotkeyMode::CtrlShift: return is_shift_key(vk) || is_ctrl_key(vk);
        case HotkeyMode::AltShift: return is_shift_key(vk) || is_alt_key(vk);
        case HotkeyMode::CtrlSpace: return false;
    }
    return false;
}

}  // namespace

void track_modifiers(HookState& state, std::uint16_t vk, bool down) {
    if (is_shift_key(vk)) state.shift_down = down;
    if (is_ctrl_key(vk)) state.ctrl_down = down;
    if (is_alt_key(vk)) state.alt_down = down;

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

bool hotkey_key_down(HookState& state, std::uint16_t vk) {
    if (state.hotkey_mode == HotkeyMode::CtrlSpace) {
        if (state.ctrl_down && vk == VK_SPACE_KEY && !state.hotkey_fired) {
            state.hotkey_fired = true;
            toggle_mode(state);
            return true;
        }
        return false;
    }
    if (!is_modifier_key(vk)) state.combo_interrupted = true;
    return false;
}

void hotkey_key_up(HookState& state, std::uint16_t vk) {
    if (!releases_combo(state.hotkey_mode, vk)) return;
    if (state.combo_armed && !state.combo_interrupted && !state.hotkey_fired) {
        state.hotkey_fired = true;
        toggle_mode(state);
    }
}

void hotkey_mouse_button(HookState& state) {
    if (!all_modifiers_up(state)) state.combo_interrupted = true;
}

}  // namespace quillon
