/*
 * Gathers the Win32 ports and the process's system services into one Ports record, each entry a
 * pointer to the object its accessor returns.
 */
#include "platform/win32/ports.h"

namespace quillon {

Ports win32_ports() {
    return Ports{.hooks = &win32_hooks(),
                 .key_state = &win32_key_state(),
                 .input = &win32_input(),
                 .foreground = &win32_foreground(),
                 .registry = &win32_registry(),
                 .clock = &system_clock(),
                 .environment = &system_environment(),
                 .files = &system_file_system(),
                 .clipboard = &system_clipboard(),
                 .file_dialogs = &system_file_dialogs(),
                 .process = &system_process()};
}

// On this platform the system's ports are exactly the Win32 record.
Ports system_ports() { return win32_ports(); }

}  // namespace quillon
