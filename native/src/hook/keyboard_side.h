// The keyboard side as the rest of the program reaches it: the program
// context it runs in, its start (install_hook), the entry points the commands
// call, the application handle through which it shows the mode, the tray
// icon and on-screen display that show it, and the debug log (debug_log,
// take_debug_logs).
#pragma once

#include "app/app_handle.h"
#include "app/debug_log.h"
#include "keyboard/hook_state.h"
#include "hook/hook_thread.h"
#include "app/osd.h"
#include "app/program_context.h"
#include "app/tray_icon.h"
#include "settings/settings.h"

namespace quillon {

// ---- Entry points for the commands (each takes HOOK_STATE, and shows what
// changed only once it is released) ----

// The command `toggle_language`: toggles as the hotkey does, shows the toggle
// as the hotkey does, and returns the effective mode; true, toggling nothing,
// before the keyboard side started.
bool toggle_keyboard_language();

// Settings saved by a command: applied, then the tray picture is set and the
// on-screen display shown when the effective mode changed. The commands call
// it while they hold AppState, which is taken before HOOK_STATE. The new
// engine is built before HOOK_STATE is taken, so keys never wait for it.
void update_keyboard_settings(QuillonSettings settings);

// The plain mode (not the effective one); true before the keyboard side
// started or while the state is damaged.
bool current_vietnamese_mode();

}  // namespace quillon
