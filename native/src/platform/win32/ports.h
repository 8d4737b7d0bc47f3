// The Win32 implementations of the keyboard side's ports (Windows builds only).
#pragma once

#include <windows.h>

#include <functional>

#include "platform/ports.h"

namespace quillon {

HookPort& win32_hooks();
KeyStatePort& win32_key_state();
InputPort& win32_input();
ForegroundPort& win32_foreground();
RegistryPort& win32_registry();

// All of them, with the process's clock, environment and file system, as the
// program uses them.
Ports win32_ports();

// The window that owns the file dialogs from now on (asked on the thread that
// opens a dialog, each time); none gives unowned dialogs.
void set_file_dialog_owner(std::function<HWND()> owner);

}  // namespace quillon
