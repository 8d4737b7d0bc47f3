/*
 * Forwards each call straight to the keyboard side's settings, language-mode or debug-log
 * function, adding no state or locking of its own.
 */
#include "main/keyboard_link.h"

#include "platform/windows_input/debug_log.h"
#include "platform/windows_input/hook_state.h"

namespace quillon {

void apply_keyboard_settings(QuillonSettings settings) { update_keyboard_settings(std::move(settings)); }

bool toggle_keyboard_mode() { return toggle_keyboard_language(); }

bool keyboard_vietnamese_mode() { return current_vietnamese_mode(); }

void log_line(std::string_view line) { debug_log(line); }

std::vector<std::string> take_log_lines() { return take_debug_logs(); }

}  // namespace quillon
