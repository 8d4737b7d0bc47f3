// The ports through which the program reaches the operating system, as one
// record: a program context (app/program_context.h) is made
// with them, so that a test puts every stand-in in place with the context it
// creates. Code reaches a port through its context's record or is handed the
// port by its caller; only system_ports() names the implementations.
#pragma once

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_dialog.h"
#include "platform/file_system.h"
#include "platform/foreground_window.h"
#include "platform/hooks.h"
#include "platform/input_sender.h"
#include "platform/key_state.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace quillon {

struct Ports {
    HookPort* hooks = nullptr;
    KeyStatePort* key_state = nullptr;
    InputPort* input = nullptr;
    ForegroundPort* foreground = nullptr;
    RegistryPort* registry = nullptr;
    Clock* clock = nullptr;
    Environment* environment = nullptr;  // names the debug log's folder
    FileSystem* files = nullptr;         // holds the debug log and the settings
    ClipboardPort* clipboard = nullptr;
    FileDialogPort* file_dialogs = nullptr;  // the commands' open and save dialogs
    ProcessPort* process = nullptr;          // executable path, elevation, elevated start
};

// The machine's own ports: the Win32 implementations on Windows. Elsewhere,
// where the program never runs, the stand-in desktop with the process's
// clock, an environment without variables, an empty file system and a
// clipboard of its own.
Ports system_ports();

}  // namespace quillon
