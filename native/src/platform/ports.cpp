#include "platform/ports.h"

#ifdef _WIN32
#include "platform/win32/win32_ports.h"
#else
#include "platform/standin/desktop.h"
#endif

namespace quillon {

Ports system_ports() {
#ifdef _WIN32
    return win32_ports();
#else
    // Off Windows the program can only type into the stand-in desktop; time,
    // the environment and the files stay the process's own.
    Ports ports = standin_desktop().ports();
    ports.clock = &system_clock();
    ports.environment = &system_environment();
    ports.files = &system_file_system();
    ports.clipboard = &system_clipboard();
    ports.file_dialogs = &system_file_dialogs();
    ports.process = &system_process();
    return ports;
#endif
}

}  // namespace quillon
