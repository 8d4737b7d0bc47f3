// The keyboard side as the commands reach it: every call of a command into the
// keyboard side and its debug log passes here, on the current keyboard context.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace quillon {

// Applies a whole settings record to the keyboard side (update_keyboard_settings):
// takes HOOK_STATE, so a caller holding AppState keeps the lock order.
void apply_keyboard_settings(QuillonSettings settings);

// Toggles the language as the hotkey does; the effective mode afterwards.
bool toggle_keyboard_mode();

// The plain Vietnamese mode, never the in-game effective one.
bool keyboard_vietnamese_mode();

void log_line(std::string_view line);

// The debug log's lines held in memory, oldest first; they are gone afterwards.
std::vector<std::string> take_log_lines();

}  // namespace quillon
