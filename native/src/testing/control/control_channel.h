// The control channel: requests that tests and the desk driver send to the
// running program over the page host (only when it was started with its own
// control secret). Each request names what a person or the system would do
// (press the hotkey, click the tray, close a window, bring a game to the
// front) or reads the state that the pages cannot see. Requests that script
// the stand-in desktop answer an error on the real one.
//
// Every request runs on the UI loop and answers once: a JSON value, or an
// error text.
#pragma once

#include <mutex>
#include <string_view>

#include "page_host/page_host.h"
#include "shell/startup.h"

namespace quillon {

class StandinDesktopApp;
class Desktop;
class StandinClipboard;
class StandinFileSystem;
class StandinFileDialogs;
class StandinProcess;
class DesktopRegistry;

// The stand-in parts of the desktop; each may be absent.
struct ControlDesk {
    StandinDesktopApp* desktop = nullptr;  // its windows and tray
    Desktop* keyboard = nullptr;           // the keyboard desktop: foreground windows, typing
    std::mutex* keyboard_lock = nullptr;   // held by whoever uses `keyboard`
    StandinClipboard* clipboard = nullptr;
    StandinFileSystem* files = nullptr;
    StandinFileDialogs* dialogs = nullptr;
    StandinProcess* process = nullptr;
    DesktopRegistry* registry = nullptr;
};

struct ControlTargets {
    DesktopPorts desktop;
    ControlDesk desk;
    PageHost* pages = nullptr;  // for fresh launch URLs
};

Result<std::string> handle_control(ControlTargets& targets, std::string_view request, std::string_view args_json);

// The program's control channel over these stand-in parts.
ControlChannel control_channel(ControlDesk desk);

}  // namespace quillon
