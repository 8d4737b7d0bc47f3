// The keyboard side as the rest of the program reaches it: its start
// (install_hook) and the entry points the commands call. What it shows the
// mode with (the application handle, the tray picture, the on-screen display)
// and the debug log belong to the application (app/), which hands them in as
// the links of the keyboard side's parts ("keyboard_side_parts.h").
#pragma once

#include <optional>
#include <string>

#include "hook/hook_thread.h"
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

// Writes one debug-log line for every abbreviation of the settings whose
// replacement is too long to be typed (see "keyboard/replacement_limit.h"),
// which the keyboard side keeps but never expands.
void log_replacements_not_expanded(const QuillonSettings& settings);

// The plain mode (not the effective one); true before the keyboard side
// started or while the state is damaged.
bool current_vietnamese_mode();

// The effective mode, as the tray shows it; none before the keyboard side
// started or while the state is damaged.
std::optional<bool> effective_keyboard_mode();

// The language hotkey's text (toggleLanguage) of the keyboard side's own
// settings copy; none before the keyboard side started.
std::optional<std::string> keyboard_toggle_language();

// The mode that keys typed now meet, for a display that follows the keys
// rather than the tray (the typing pad of the programs on the stand-in
// desktop): the effective mode, English in an application whose keys pass
// untouched, and, when another window has come to the front since the last
// key, what that window's application gets at its first key (the keyboard
// side itself classifies it only then). True before the keyboard side started
// or while the state is damaged. It asks the foreground port, so call it
// where that port may be used.
bool keys_type_vietnamese();

}  // namespace quillon
