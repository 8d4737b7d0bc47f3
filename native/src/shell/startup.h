// The program's entry as a function over its ports: one instance on the
// machine, the settings, the autostart value, the keyboard side, then the
// application (its command state, set-up, window events, commands and pages)
// and its UI loop on the calling thread. The Windows and the Linux mains
// differ only in the desktop and the pages' browser they hand it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "page_host/page_host.h"
#include "platform/single_instance.h"
#include "settings/settings_store.h"
#include "shell/app_setup.h"

namespace quillon {

inline constexpr std::string_view START_FAILED_TEXT = "Lỗi khi khởi chạy ứng dụng Quillon";
inline constexpr std::string_view SETUP_FAILED_TEXT = "Failed to setup app: error encountered during setup hook: ";
inline constexpr int EXIT_START_FAILED = 101;
// The single-instance mark could not be made, where that is told (quillon on Linux).
inline constexpr int EXIT_NO_INSTANCE_MARK = 1;

// What serving the pages gave: something to keep while the loop runs, or why
// it could not start.
struct ServedPages {
    std::shared_ptr<void> keep;
    PageHost* host = nullptr;  // when the pages have one
    std::string error;
};

// Builds the application's pages with these handlers and serves them; also
// opens them and sends the desktop's events to them.
using ServePages = std::function<ServedPages(PageHostHandlers handlers)>;

// A control request with the desktop it acts on and the pages served (for
// fresh launch URLs; none while the pages start).
using ControlChannel = std::function<Result<std::string>(const DesktopPorts& desktop, PageHost* pages,
                                                         std::string_view request, std::string_view args_json)>;

struct ProgramStart {
    SingleInstancePort& instance;
    DesktopPorts desktop;
    ServePages serve_pages;
    // Answers the control requests of the tests; empty in the program a user
    // installs, which then has no control channel at all.
    ControlChannel control;
    // The standard error stream.
    std::function<void(std::string_view)> write_error;
    // Where settings.json is, when the program names it itself (quillon on
    // Linux); none: the store works it out from the known folders.
    std::optional<SettingsPlace> settings_place{};
    // One line for a person at a terminal (that another instance runs);
    // empty where there is none to tell, as for the Windows program and a
    // second instance started by a script, which ends without a word.
    std::function<void(std::string_view line)> tell_terminal{};
    // One line for whoever reads the standard error stream, a person at a
    // terminal or a service's log (that the settings file could not be used);
    // empty where nobody reads it, as for the Windows program.
    std::function<void(std::string_view line)> tell_log{};
    // Says why the single-instance mark could not be made; the program then
    // ends with EXIT_NO_INSTANCE_MARK. Empty where such a start ends at once
    // with status 0 and no word, as the Windows program does.
    std::function<void()> tell_no_instance_mark{};
};

inline constexpr std::string_view ALREADY_RUNNING_TEXT =
    "quillon: Quillon is already running; this one ends (Ctrl+O in the terminal of the one running shows its "
    "settings window)";

// Returns the process's exit code: 0 for a second instance (or a
// single-instance mark that could not be made, unless that is told), the
// tray's "quit" or a restart; 101 when the application could not be built or
// set up.
int run_program(ProgramStart& start);

// Writes the fatal text to the debug log (waiting, bounded, for it to reach
// the file) and to the standard error stream.
void report_fatal_text(const std::function<void(std::string_view)>& write_error, const std::string& text);

// The single-instance check with the restart hand-over: a copy that finds the
// instance held while the holder is restarting waits for it to go.
InstanceClaim claim_instance(SingleInstancePort& instance);

// The mode the tray starts with: the keyboard side's own, which a hotkey
// may have changed since the settings were loaded.
bool keyboard_mode_for_tray(bool loaded_enabled);

}  // namespace quillon
