// Classification of the foreground application: whenever a key event finds
// another window in front than the previous one, the current word ends and the
// application behind the new window is sorted into the flags of AppClass
// (pass-through, browser, terminal, in game) from its executable's name and
// folder, the user's excluded applications, the system's own list of games
// (as last read off the hook thread: "game_list.h") and whether a full-screen
// Direct3D program is running.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hook/game_list.h"
#include "keyboard/hook_state.h"

namespace quillon {

// Longest executable path read from a process, in UTF-16 units.
inline constexpr std::size_t PROCESS_PATH_CAPACITY = 1024;

// ---- The fixed lists; every name is a lower-cased executable file name ----
bool is_game_exe(std::string_view file_name);  // the list and the two shipping endings
bool is_vm_host_exe(std::string_view file_name);
bool is_browser_exe(std::string_view file_name);
bool is_terminal_exe(std::string_view file_name);
// Same length and letters, ASCII case ignored, nothing trimmed.
bool is_excluded_app(std::string_view file_name, const std::vector<std::string>& excluded_apps);
// A game folder fragment anywhere in the lower-cased path, unless the path
// is a launcher's.
bool is_game_by_folder(std::string_view lower_path);
bool is_launcher_path(std::string_view lower_path);

// The class of an application from its executable's full path (none when the
// process could not be read); the full-screen test included.
AppClass classify_process(const std::optional<std::string>& path, const QuillonSettings& settings);

// The full path of the executable behind `window`, or none. The hook passes
// the window it read itself, so that the application classified is the one
// behind the window it remembers even when another comes to the front between.
std::optional<std::string> foreground_process_path(WindowHandle window);

// The foreground-change step, on the locked state: remembers the window, ends
// the word and classifies the application. Returns, when the effective mode
// changed with it, the tray refresh to announce.
ModeEffects classify_foreground_app(HookState& state, WindowHandle window);

}  // namespace quillon
