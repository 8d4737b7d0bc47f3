// Off Windows the program can only type into the stand-in desktop: the
// machine's ports are stand-ins, with the process's own clock. The Windows
// program takes the Win32 ones (platform/win32/ports.cpp) and links none of
// these.
#ifndef _WIN32

#include "platform/ports.h"
#include "testing/standin/clipboard.h"
#include "testing/standin/desktop.h"
#include "testing/standin/environment.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/file_system.h"
#include "testing/standin/process.h"

namespace quillon {

// An empty file system of its own, so that nothing touches the disk unless
// the program hands a real one to its context.
FileSystem& system_file_system() {
    static StandinFileSystem empty_machine;
    return empty_machine;
}

ClipboardPort& system_clipboard() {
    static StandinClipboard machine_clipboard;
    return machine_clipboard;
}

// No variables: the log writer finds no TEMP, so there is nothing to log to.
Environment& system_environment() {
    static StandinEnvironment no_variables;
    return no_variables;
}

FileDialogPort& system_file_dialogs() {
    static StandinFileDialogs dialogs;
    return dialogs;
}

ProcessPort& system_process() {
    static StandinProcess process;
    return process;
}

Ports system_ports() {
    Ports ports = standin_desktop().ports();
    ports.clock = &system_clock();
    ports.environment = &system_environment();
    ports.files = &system_file_system();
    ports.clipboard = &system_clipboard();
    ports.file_dialogs = &system_file_dialogs();
    ports.process = &system_process();
    return ports;
}

}  // namespace quillon

#endif
