// The keyboard hook's decision for one key, with nothing of the system read
// inside it: the hook reads the layout's character, the physical modifiers
// and whether its own input is still on its way into a KeyDown before taking
// the lock, then asks decide_key, and carries the verdict out once the lock
// is released. The steps run in order, each answering "not mine" or the
// verdict: record the character, the quick calculator, the language hotkey,
// the composition driver, own input in flight.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/windows_input/composition.h"
#include "platform/windows_input/hook_state.h"
#include "platform/windows_input/mode_effects.h"
#include "platform/windows_input/output_action.h"

namespace quillon {

// What the decision under the lock leaves to do once the lock is released.
struct KeyVerdict {
    enum class Kind {
        pass,           // the system hands the key to the application as typed
        swallow,        // the application never sees the key
        type_action,    // the key is swallowed and `action` typed in its place
        reinject_down,  // the key is swallowed and sent again behind own input
        reinject_up,    // the release is swallowed and sent again behind its press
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

// A key-down as the system showed it to the hook. The modifier and in-flight
// fields are read only for keys that are not modifiers themselves.
struct KeyDown {
    std::uint16_t vk = 0;
    // The layout's character for the key, or NO_KEY_CHAR.
    std::int32_t ch = NO_KEY_CHAR;
    // Sent by another program rather than typed.
    bool injected = false;
    // The physical keyboard's Ctrl, Alt and either Windows key.
    bool ctrl_held = false;
    bool alt_held = false;
    bool win_held = false;
    // Own input sent lately has not all come back yet.
    bool own_input_in_flight = false;
};

KeyVerdict decide_key(HookState& state, const KeyDown& key);

// A key-up gets the treatment of its hold's key-downs.
KeyVerdict decide_key_up(HookState& state, std::uint16_t vk);

}  // namespace quillon
