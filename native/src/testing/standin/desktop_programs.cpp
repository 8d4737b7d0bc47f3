/*
 * Resolves an executable name to an install path and to whether it may be opened. A name
 * containing a separator is kept as given, a catalogue name gets its fixed path, and any other
 * name gets a folder of its own.
 */
#include "testing/standin/desktop_programs.h"

#include <array>

#include "text/chars.h"

namespace quillon {

namespace {

// In the catalogue, openable is false only for the ELEVATED_EXE entry.
struct KnownApp {
    std::string_view exe;
    std::string_view path;
    bool openable;
};

// The catalogue. The game by folder sits in a store library, the others in
// ordinary folders, so each classifies by its name alone.
constexpr std::array<KnownApp, 8> KNOWN_APPS{{
    {EDITOR_EXE, "C:\\Windows\\System32\\notepad.exe", true},
    {BROWSER_EXE, "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", true},
    {TERMINAL_EXE, "C:\\Windows\\System32\\cmd.exe", true},
    {GAME_EXE, "C:\\Program Files\\Counter-Strike 2\\bin\\cs2.exe", true},
    {FOLDER_GAME_EXE, "D:\\SteamLibrary\\steamapps\\common\\Adventure\\adventure.exe", true},
    {VM_HOST_EXE, "C:\\Program Files (x86)\\VMware\\VMware Workstation\\vmware.exe", true},
    {EXCLUDED_EXE, "C:\\Program Files\\KeePass\\keepass.exe", true},
    {ELEVATED_EXE, "C:\\Windows\\System32\\taskmgr.exe", false},
}};

}  // namespace

AppInstall app_install(std::string_view exe) {
    if (exe.find('\\') != std::string_view::npos || exe.find('/') != std::string_view::npos) {
        return {std::string(exe), true};
    }
    for (const KnownApp& app : KNOWN_APPS) {
        // Names match ignoring ASCII case, so an upper-case spelling of a catalogue name still
        // finds its entry.
        if (equal_ignoring_ascii_case(app.exe, exe)) return {std::string(app.path), app.openable};
    }
    // Cuts at the last dot: "tool.exe" gives C:\Program Files\tool\tool.exe. A name without a dot
    // is used whole as the folder name, since substr up to npos takes it all.
    std::string_view stem = exe.substr(0, exe.rfind('.'));
    return {"C:\\Program Files\\" + std::string(stem) + "\\" + std::string(exe), true};
}

}  // namespace quillon
