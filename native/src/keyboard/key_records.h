// The hook's records of keys down, held against the keyboard state. A release
// may never reach the hook (the system drops it, a secure desktop takes the
// keyboard, the hook is skipped after a timeout), and a release the hook sent
// again behind its own input may be lost on the way. Whenever none of its own
// input is on its way, the keyboard state shows what the application was
// given, and the records are put right by it: a key the state shows up is no
// longer held, and a key whose release the hook sent but which the state
// still shows down gets its release again, so that no application keeps a
// key down that the user let go.
//
// Own input written off after the wait (its records never came back in time)
// may still arrive: a press sent again among it is watched until the key's
// next press, and released whenever it turns up.
#pragma once

#include "keyboard/hook_state.h"
#include "platform/key_state.h"

namespace quillon {

// With HOOK_STATE held and none of own input in flight (`written_off`: the
// event that found it so wrote off own input that never came back): puts the
// records right and returns the keys whose release must be sent again.
KeySet settle_key_records(HookState& state, KeyStatePort& keys, bool written_off);

}  // namespace quillon
