// The programs of the stand-in desktop: where each executable is
// installed. Unknown executables go to a neutral folder of their own under
// "C:\Program Files"; a name that already is a full path is used as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

struct AppInstall {
    std::string path;  // the executable's full Win32 path
    // False for a process that the input method is not allowed to open
    // (a program running with higher rights).
    bool openable = true;
};

AppInstall app_install(std::string_view exe);

// Executables of the catalogue, by role, for tests and the driver's help.
inline constexpr std::string_view EDITOR_EXE = "notepad.exe";
inline constexpr std::string_view BROWSER_EXE = "chrome.exe";
inline constexpr std::string_view TERMINAL_EXE = "cmd.exe";
inline constexpr std::string_view GAME_EXE = "cs2.exe";
inline constexpr std::string_view FOLDER_GAME_EXE = "adventure.exe";
inline constexpr std::string_view VM_HOST_EXE = "vmware.exe";
inline constexpr std::string_view EXCLUDED_EXE = "keepass.exe";
inline constexpr std::string_view ELEVATED_EXE = "taskmgr.exe";

}  // namespace quillon
