// The language hotkey: Ctrl+Shift, Alt+Shift (toggle on the release of the
// first key of the pair, once per hold, not after another key or a mouse
// button) or Ctrl+Space (toggle on the Space press, which is swallowed).
// Called by the keyboard hook with HOOK_STATE held: on a key-down
// track_modifiers(down) then hotkey_key_down; on a key-up
// track_modifiers(up) then hotkey_key_up.
#pragma once

#include <cstdint>
#include <optional>

#include "keyboard/hook_state.h"

namespace quillon {

// A Shift, Ctrl or Alt key went down or up: its modifier is down while
// either key of its pair is. Any other key changes no flag, but may start a
// new hold of the hotkey.
void track_modifiers(HookState& state, std::uint16_t vk, bool down);

// Caps Lock went down or up on its way to the application: a press of the
// key while it is up turns Caps Lock around, as the system does once the
// press reaches it; auto-repeat does not.
void track_caps_lock(HookState& state, std::uint16_t vk, bool down);

// The keyboard reports neither key of this key's pair down, though the hook
// saw no release (a secure desktop, a hook timeout): the modifier goes up.
void release_modifier_pair(HookState& state, std::uint16_t vk);

// The toggle's effects when the Ctrl+Space toggle fired on this key: the
// caller swallows it and announces them.
std::optional<ModeEffects> hotkey_key_down(HookState& state, std::uint16_t vk);

// The toggle's effects when the release of this key toggled; nothing to show
// otherwise.
ModeEffects hotkey_key_up(HookState& state, std::uint16_t vk);

// A left, right or middle mouse button press, for the mouse hook: cancels a
// Ctrl+Shift or Alt+Shift hold in progress. With every modifier up there is
// no hold to cancel; marking one anyway would spoil the next clean hold, since
// no key event with every modifier up comes between the click and it.
void hotkey_mouse_button(HookState& state);

}  // namespace quillon
