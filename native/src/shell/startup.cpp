#include "shell/startup.h"

#include <utility>

#include "settings/settings_store.h"
#include "commands/commands.h"
#include "commands/user_wait.h"
#include "hook/keyboard_side.h"
#include "app/program_context.h"
#include "app/debug_log.h"
#include "shell/osd_theme.h"

namespace quillon {

namespace {

// How long a failed start waits for its last log line to reach the file.
constexpr std::chrono::milliseconds FATAL_LOG_WAIT{2000};

void report_fatal(ProgramStart& start, const std::string& text) { report_fatal_text(start.write_error, text); }

Result<std::string> page_reply(const Outcome& outcome) {
    return outcome.ok() ? Result<std::string>::success("null") : Result<std::string>::failure(outcome.error);
}

Result<std::string> own_window_operation(DesktopPorts desktop, std::string_view label, std::string_view operation) {
    if (operation == "hide") return page_reply(desktop.shell.hide_window(label));
    // The page's own close goes the way of the close box: the window-event
    // handler turns it into hiding the window.
    if (operation == "close") return page_reply(close_as_requested(desktop, label));
    return Result<std::string>::failure("unknown window operation " + std::string(operation));
}

// The elevated copy finds this instance still running; the restart mark
// tells it to wait for this one to end rather than give up.
ElevatedRestart restart_hand_over(ProgramStart& start) {
    SingleInstancePort& instance = start.instance;
    DesktopShell& shell = start.desktop.shell;
    return ElevatedRestart{
        [&instance] { instance.mark_restarting(); },
        [&instance] { instance.clear_restart_mark(); },
        [&shell] { shell.exit(0); },
    };
}

// The settings the program starts with. A file that could not be used gives
// the defaults as always; standard error also says why.
QuillonSettings load_start_settings(ProgramStart& start) {
    FileSystem& files = *ports().files;
    SettingsLoad loaded =
        start.settings_place ? load_settings_reporting(files, *start.settings_place) : load_settings_reporting(files);
    if (!loaded.problem.empty() && start.tell_log) {
        start.tell_log("quillon: " + loaded.problem + "; Quillon starts with the default settings (" +
                       loaded.next_save + ")");
    }
    return std::move(loaded.settings);
}

PageHostHandlers app_handlers(ProgramStart& start, CommandServices& commands, PageHost* const& pages) {
    DesktopPorts desktop = start.desktop;
    PageHostHandlers handlers;
    handlers.post_to_ui = [desktop](std::function<void()> task) { desktop.shell.post_to_ui(std::move(task)); };
    handlers.invoke = [&commands](std::string_view, std::string_view command, std::string_view args_json) {
        return dispatch_command(commands, command, args_json);
    };
    handlers.own_window = [desktop](std::string_view label, std::string_view operation) {
        return own_window_operation(desktop, label, operation);
    };
    handlers.theme = [desktop](std::string_view, bool dark) {
        desktop.shell.set_osd_theme(dark);
        if (const auto problem = remember_osd_theme(*ports().files, dark)) debug_log(*problem);
        return Result<std::string>::success("null");
    };
    handlers.waiting_on_user = waiting_on_user;
    if (start.control) {
        handlers.control = [&start, desktop, &pages](std::string_view request, std::string_view args_json) {
            return start.control(desktop, pages, request, args_json);
        };
    }
    return handlers;
}

}  // namespace

// A tray program has no visible standard error: the debug log keeps the text too.
void report_fatal_text(const std::function<void(std::string_view)>& write_error, const std::string& text) {
    debug_log(text);
    flush_debug_log(FATAL_LOG_WAIT);
    if (write_error) write_error(text + "\n");
}

InstanceClaim claim_instance(SingleInstancePort& instance) {
    const InstanceClaim claimed = instance.claim();
    if (claimed != InstanceClaim::another_runs) return claimed;
    // The holder may have ended since; a holder that restarts is waited for.
    if (!instance.restart_marked()) return instance.claim();
    return instance.claim_within(RESTART_HANDOVER_WAIT);
}

bool keyboard_mode_for_tray(bool loaded_enabled) { return effective_keyboard_mode().value_or(loaded_enabled); }

int run_program(ProgramStart& start) {
    const InstanceClaim claimed = claim_instance(start.instance);
    if (claimed == InstanceClaim::failed && start.tell_no_instance_mark) {
        start.tell_no_instance_mark();
        return EXIT_NO_INSTANCE_MARK;
    }
    if (claimed != InstanceClaim::first) {
        if (claimed == InstanceClaim::another_runs && start.tell_terminal) start.tell_terminal(ALREADY_RUNNING_TEXT);
        return 0;
    }

    QuillonSettings settings = load_start_settings(start);
    (void)set_autostart(*ports().registry, *ports().process, settings.startWithOs);
    install_hook(settings);
    const bool loaded_enabled = settings.enabled;

    AppState& app_state = program_context().app_state;
    {
        std::lock_guard hold(app_state.mutex);
        app_state.settings = std::move(settings);
    }

    DesktopPorts desktop = start.desktop;
    // The theme the settings page last reported, from the first display on.
    if (const std::optional<bool> dark = remembered_osd_theme(*ports().files)) desktop.shell.set_osd_theme(*dark);
    desktop.shell.set_window_event_handler(
        [desktop](const WindowEvent& event) { return on_window_event(desktop, event); });
    CommandServices commands{app_state, ports(), {}, restart_hand_over(start), start.settings_place};
    PageHost* pages = nullptr;
    const ServedPages served = start.serve_pages(app_handlers(start, commands, pages));
    if (!served.keep) {
        report_fatal(start, std::string(START_FAILED_TEXT) + ": " + served.error);
        return EXIT_START_FAILED;
    }
    pages = served.host;

    desktop.shell.post_to_ui([&start, desktop, loaded_enabled] {
        const Outcome set_up = setup_app(desktop, keyboard_mode_for_tray(loaded_enabled));
        if (set_up.ok()) return;
        report_fatal(start, std::string(SETUP_FAILED_TEXT) + set_up.error);
        desktop.shell.exit(EXIT_START_FAILED);
    });
    const int status = desktop.shell.run_event_loop();
    // A read of the game list under way is finished rather than cut off.
    stop_game_list_refresher(program_context());
    return status;
}

}  // namespace quillon
