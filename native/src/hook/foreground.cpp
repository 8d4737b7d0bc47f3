/*
 * Classifies the foreground process by its executable path into the AppClass flags: pass-through,
 * browser, terminal and in-game. classify_foreground_app runs on a window change. It records the
 * window, clears composition and capitalisation state, resolves the window to an image path
 * through the foreground port, classifies it, and reports the change in effective Vietnamese mode.
 * File names are lower-cased and matched by binary search against sorted compile-time lists. Paths
 * are searched for game-folder fragments and then the cached system game list. A full-screen
 * Direct3D notification state marks a game even when no path was found.
 */
#include "hook/foreground.h"

#include <algorithm>
#include <array>

#include "platform/file_path.h"
#include "hook/keyboard_side_parts.h"
#include "text/chars.h"
#include "text/utf.h"

namespace quillon {

namespace {

using namespace std::string_view_literals;

// Sorted, so that a look-up is a binary search.
constexpr std::array GAME_EXES{
    "aow_exe.exe"sv,
    "crossfire.exe"sv,
    "cs2.exe"sv,
    "csgo.exe"sv,
    "cyberpunk2077.exe"sv,
    "dnplayer.exe"sv,
    "dota2.exe"sv,
    "eldenring.exe"sv,
    "fc24.exe"sv,
    "fc25.exe"sv,
    "fc26.exe"sv,
    "genshinimpact.exe"sv,
    "gta5.exe"sv,
    "gtav.exe"sv,
    "hd-player.exe"sv,
    "league of legends.exe"sv,
    "memu.exe"sv,
    "minecraft.windows.exe"sv,
    "nox.exe"sv,
    "overwatch.exe"sv,
    "pubg.exe"sv,
    "r5apex.exe"sv,
    "rdr2.exe"sv,
    "robloxplayerbeta.exe"sv,
    "rocketleague.exe"sv,
    "starrail.exe"sv,
    "tslgame.exe"sv,
    "valorant.exe"sv,
    "witcher3.exe"sv,
    "yuanshen.exe"sv,
    "zenlesszonezero.exe"sv,
};
// Binary search gives wrong answers on an unsorted list, so sortedness is asserted. The count must
// change with every name added or removed.
static_assert(GAME_EXES.size() == 31 && std::ranges::is_sorted(GAME_EXES));

// These are matched as endings of the file name, so "x-win64-shipping.exe" counts as a game.
constexpr std::array GAME_EXE_ENDINGS{"-win64-shipping.exe"sv, "-wingdk-shipping.exe"sv};

constexpr std::array VM_HOST_EXES{
    "virtualboxvm.exe"sv, "vmconnect.exe"sv, "vmplayer.exe"sv, "vmware-vmx.exe"sv, "vmware.exe"sv,
};
static_assert(std::ranges::is_sorted(VM_HOST_EXES));

// "excel.exe" is also in TERMINAL_EXES, so it gets both the browser and the terminal flag.
constexpr std::array BROWSER_EXES{
    "arc.exe"sv,
    "brave.exe"sv,
    "browser.exe"sv,
    "chrome.exe"sv,
    "coccoc.exe"sv,
    "excel.exe"sv,
    "firefox.exe"sv,
    "iexplore.exe"sv,
    "msedge.exe"sv,
    "opera.exe"sv,
    "quillon browser.exe"sv,
    "quillon-browser.exe"sv,
    "quillonbrowser.exe"sv,
    "vivaldi.exe"sv,
};
static_assert(BROWSER_EXES.size() == 14 && std::ranges::is_sorted(BROWSER_EXES));

constexpr std::array TERMINAL_EXES{
    "alacritty.exe"sv, "clion64.exe"sv,      "cmd.exe"sv,         "code.exe"sv,        "conhost.exe"sv,
    "cursor.exe"sv,    "devenv.exe"sv,       "excel.exe"sv,       "goland64.exe"sv,    "idea64.exe"sv,
    "mintty.exe"sv,    "notepad++.exe"sv,    "openconsole.exe"sv, "phpstorm64.exe"sv,  "powershell.exe"sv,
    "putty.exe"sv,     "pwsh.exe"sv,         "pycharm64.exe"sv,   "rider64.exe"sv,     "rustrover64.exe"sv,
    "studio64.exe"sv,  "sublime_text.exe"sv, "webstorm64.exe"sv,  "wezterm-gui.exe"sv, "windowsterminal.exe"sv,
    "windsurf.exe"sv,  "wt.exe"sv,           "zed.exe"sv,
};
static_assert(TERMINAL_EXES.size() == 28 && std::ranges::is_sorted(TERMINAL_EXES));

// Searched anywhere in the path; the last four have no closing backslash so
// that they also match folders whose names only begin with them.
constexpr std::array GAME_FOLDERS{
    "\\steamapps\\common\\"sv, "\\epic games\\"sv,     "\\riot games\\"sv, "\\gog galaxy\\games\\"sv,
    "\\gog games\\"sv,         "\\origin games\\"sv,   "\\ea games\\"sv,   "\\ubisoft game launcher\\games\\"sv,
    "\\xboxgames\\"sv,         "\\rockstar games\\"sv, "\\garena\\"sv,     "\\vnggames\\"sv,
    "\\hoyoplay\\games\\"sv,   "\\genshin impact"sv,   "\\star rail"sv,    "\\zenlesszonezero"sv,
    "\\wuthering waves"sv,     "\\games\\"sv,
};
// The plain "\\games\\" matches a folder named games anywhere, e.g. "d:\\games\\x\\x.exe".
static_assert(GAME_FOLDERS.size() == 18);

// The comparison is byte-wise, so names must already be lower case like every list entry.
template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::ranges::binary_search(list, name);
}

}  // namespace

bool is_game_exe(std::string_view file_name) {
    if (in_list(GAME_EXES, file_name)) return true;
    return std::ranges::any_of(GAME_EXE_ENDINGS, [&](std::string_view ending) { return file_name.ends_with(ending); });
}

bool is_vm_host_exe(std::string_view file_name) { return in_list(VM_HOST_EXES, file_name); }
bool is_browser_exe(std::string_view file_name) { return in_list(BROWSER_EXES, file_name); }
bool is_terminal_exe(std::string_view file_name) { return in_list(TERMINAL_EXES, file_name); }

// Entries come from the user and are compared ignoring ASCII case, one by one. An empty list
// excludes nothing.
bool is_excluded_app(std::string_view file_name, const std::vector<std::string>& excluded_apps) {
    return std::ranges::any_of(excluded_apps,
                               [&](const std::string& entry) { return equal_ignoring_ascii_case(entry, file_name); });
}

// Expects a lower-cased path with backslash separators. It matches "c:\\x\\launcher\\a.exe" and
// also "c:\\x\\gamelauncher.exe".
bool is_launcher_path(std::string_view lower_path) {
    return lower_path.find("\\launcher\\") != std::string_view::npos || lower_path.ends_with("launcher.exe");
}

// A launcher inside a game folder is not a game, e.g. "c:\\epic games\\launcher\\a.exe" gives
// false.
bool is_game_by_folder(std::string_view lower_path) {
    if (is_launcher_path(lower_path)) return false;
    return std::ranges::any_of(
        GAME_FOLDERS, [&](std::string_view fragment) { return lower_path.find(fragment) != std::string_view::npos; });
}

// Without a path, every name-based flag keeps its AppClass default, and only the full-screen check
// below can set in_game.
AppClass classify_process(const std::optional<std::string>& path, const QuillonSettings& settings) {
    AppClass app;
    if (path) {
        const std::string lower_path = to_lower_ascii(*path);
        const std::string_view file_name = file_name_of(lower_path);
        const bool game_by_name = is_game_exe(file_name);
        app.pass_through = is_vm_host_exe(file_name) || is_excluded_app(file_name, settings.excludedApps);
        app.browser = is_browser_exe(file_name);
        app.terminal = is_terminal_exe(file_name);
        // The cached system game list is consulted only when no folder fragment matched.
        bool game_by_list = is_game_by_folder(lower_path);
        if (!game_by_list) game_by_list = in_system_game_list(keyboard_side_parts().game_config_cache, lower_path);
        app.in_game = game_by_name || game_by_list;
    }
    // This check runs only when the path gave no game. If the port reports no state, in_game stays
    // false.
    if (!app.in_game) {
        const auto notification = keyboard_side_ports().foreground->user_notification_state();
        if (notification && *notification == NOTIFICATION_STATE_D3D_FULL_SCREEN) app.in_game = true;
    }
    return app;
}

// A null window, a process id of 0, or a missing or empty image path each give nullopt.
std::optional<std::string> foreground_process_path(WindowHandle window) {
    ForegroundPort& foreground = *keyboard_side_ports().foreground;
    if (window == 0) return std::nullopt;
    const std::uint32_t process_id = foreground.window_process_id(window);
    if (process_id == 0) return std::nullopt;
    const auto path = foreground.process_image_path(process_id, PROCESS_PATH_CAPACITY);
    if (!path || path->empty()) return std::nullopt;
    return utf16_to_utf8(*path);
}

// mode_before is read after the composition reset but before the override is cleared and app_class
// replaced. foreground_effects therefore compares the mode under the old classification with the
// mode under the new one.
ModeEffects classify_foreground_app(HookState& state, WindowHandle window) {
    state.last_foreground = window;
    reset_composition(state);
    state.capitals.capitalize_next = false;
    const bool mode_before = effective_vietnamese_mode(state);
    // A game override never carries over to another window.
    state.game_override = false;
    state.app_class = classify_process(foreground_process_path(window), state.settings);
    return foreground_effects(mode_before, effective_vietnamese_mode(state));
}

}  // namespace quillon
