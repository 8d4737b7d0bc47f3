// The keyboard side as the rest of the program reaches it: the program
// context it runs in, its start (install_hook), the entry points the commands
// call (toggle_keyboard_language, update_keyboard_settings,
// current_vietnamese_mode), the application handle through which it shows the
// mode, and the debug log.
#pragma once

#include "platform/windows_input/app_handle.h"
#include "platform/windows_input/debug_log.h"
#include "platform/windows_input/hook_state.h"
#include "platform/windows_input/hook_thread.h"
#include "platform/windows_input/program_context.h"
