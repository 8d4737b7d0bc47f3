// The keyboard hook's decision for one key, with nothing of the system read
// inside it: the hook reads the layout's character, the physical modifiers
// and whether its own input is still on its way into a KeyDown before taking
// the lock, then asks decide_key, and carries the verdict out once the lock
// is released. The steps run in order, each answering "not mine" or the
// verdict: record the character, the quick calculator, the language hotkey,
// the composition driver, own input in flight.
//
// While own input is on its way, every key event that would reach the
// application at once is held back and injected again behind it, Shift, Ctrl
// and Alt included, so that the application gets everything in the order it
// was typed. Caps Lock waits in line too. The hook's own record of the
// modifiers and of Caps Lock follows the keys as typed; the keyboard state the
// system reports catches up only once the held-back events have come back, so
// a key typed meanwhile is judged with the hook's record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "keyboard/composition.h"
#include "keyboard/hook_state.h"
#include "keyboard/mode_effects.h"
#include "keyboard/output_action.h"

namespace quillon {

// What the decision under the lock leaves to do once the lock is released.
struct KeyVerdict {
    enum class Kind {
        pass,           // the system hands the key to the application as typed
        swallow,        // the application never sees the key
        type_action,    // the key is swallowed and `action` typed in its place
        reinject_down,  // the key is swallowed and sent again behind own input
        reinject_up,    // the release is swallowed and sent again behind its press or own input
    };
    Kind kind = Kind::pass;
    OutputAction action;
    bool browser = false;
    // Characters of a calculation's result already in the ring of recent
    // characters, which must go again if the result is never typed.
    std::size_t result_chars = 0;
    // A language toggle made by this key, announced once the lock is released.
    ModeEffects toggle;
};

// A key-down as the system showed it to the hook. For Shift, Ctrl and Alt
// themselves only `vk`, `injected` and the in-flight field are read.
struct KeyDown {
    std::uint16_t vk = 0;
    // The layout's character for the key, or NO_KEY_CHAR.
    std::int32_t ch = NO_KEY_CHAR;
    // Sent by another program rather than typed.
    bool injected = false;
    // The keyboard state's Shift and Caps Lock, as `ch` was read with them.
    bool shift_held = false;
    // The keyboard state's left and right Shift keys (a Shift that names no
    // side counts as the left one).
    bool left_shift_held = false;
    bool right_shift_held = false;
    bool caps_lock_on = false;
    // The keyboard state's Caps Lock key.
    bool caps_lock_key_held = false;
    // The physical keyboard's Ctrl, Alt and either Windows key.
    bool ctrl_held = false;
    bool alt_held = false;
    bool win_held = false;
    // Own input sent lately has not all come back yet.
    bool own_input_in_flight = false;
    // The character with Shift, Caps Lock or both the other way round, read
    // only while own input is in flight: a Shift or Caps Lock event held back
    // behind it has not reached the keyboard state yet, and the key types with
    // the Shift and Caps Lock the hook has seen.
    std::int32_t ch_shift_flipped = NO_KEY_CHAR;
    std::int32_t ch_caps_flipped = NO_KEY_CHAR;
    std::int32_t ch_both_flipped = NO_KEY_CHAR;
    // The event carries the extended-key flag (arrows, Delete, right Ctrl...).
    bool extended = false;
    // Reading the state of own input just wrote off what never came back.
    bool own_input_written_off = false;
};

// A key-up as the system showed it to the hook.
struct KeyUp {
    std::uint16_t vk = 0;
    // Own input sent lately has not all come back yet: the release of Shift,
    // Ctrl and Alt waits behind it, since it changes what the keys after it mean.
    bool own_input_in_flight = false;
    bool extended = false;
    bool own_input_written_off = false;
};

KeyVerdict decide_key(HookState& state, const KeyDown& key);

// A key-up gets the treatment of its hold's key-downs; the release of a
// modifier also waits behind own input in flight.
KeyVerdict decide_key_up(HookState& state, const KeyUp& key);

// A key that would pass while the hook sends releases lost earlier waits
// behind them, as behind any own input: held back and injected again.
KeyVerdict behind_sent_releases(HookState& state, KeyVerdict verdict, std::uint16_t vk, bool key_down);

// In an application that gets every key untouched, a key-down or key-up
// passes, but the key's record still follows its hold, so that nothing
// sticks after leaving.
KeyVerdict decide_key_passing_through(HookState& state, std::uint16_t vk, bool key_down);

}  // namespace quillon
