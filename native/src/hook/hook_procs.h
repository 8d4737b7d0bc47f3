// The two low-level hook procedures. The keyboard procedure is the road of
// every keystroke: it lets the system's own input through, keeps the
// foreground application's class current, records typed characters, runs the
// quick calculator, watches the language hotkey, asks the composition driver
// and then swallows the key and types the correction, passes the key on, or
// holds it back behind the input method's own input still in flight. The
// mouse procedure only watches button presses, which end the current word.
// Neither lets an exception out: a failure passes the event on and marks
// HOOK_STATE damaged.
#pragma once

#include <cstdint>

#include "platform/hooks.h"

namespace quillon {

struct HookState;

// A key that would pass while own input sent less than this long ago has not
// all come back is held back and injected again behind it.
inline constexpr std::uint64_t INJECTION_IN_FLIGHT_MS = 250;

std::intptr_t keyboard_hook_proc(int code, std::uintptr_t message, const KeyHookEvent& event) noexcept;
std::intptr_t mouse_hook_proc(int code, std::uintptr_t message, const MouseHookEvent& event) noexcept;

// What a left, right or middle button press does to the locked state: the
// caret may have moved, so the word ends, and a hotkey hold is cancelled.
void mouse_button_pressed(HookState& state);

// Whether own input is still on its way: some of it has not come back and the
// last send is at most INJECTION_IN_FLIGHT_MS old. Past that, what never came
// back is written off.
bool injection_in_flight();

}  // namespace quillon
