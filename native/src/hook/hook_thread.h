// The start of the keyboard side: install_hook creates HOOK_STATE with the
// settings and starts the hook thread, which installs both low-level hooks and
// pumps their messages; every keystroke decision runs there.
#pragma once

#include "settings/settings.h"

namespace quillon {

// Creates the state (or applies the settings to the existing one, repairing
// it first when damaged), reads the system's list of games and starts its
// refresher, and starts the hook thread once; a second call only applies the
// settings. A hook thread that cannot be started stops the program with
// "failed to spawn thread".
void install_hook(QuillonSettings settings);

// The hook thread's body: both hooks, then the message loop until it ends.
void hook_thread_main();

// Waits until the last hook thread started has ended (its message loop must
// have been told to end). The program never calls it: its hook thread runs
// for the life of the process. Tests and the desk driver use it before they
// drop the keyboard side's parts the thread works in.
void wait_for_hook_thread_end();

}  // namespace quillon
