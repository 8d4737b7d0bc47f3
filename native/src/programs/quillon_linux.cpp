// quillon on Linux: the whole program on the stand-in desktop (its keyboard,
// windows and tray held in memory), with what a Linux machine has of its own:
// the settings file on disk, the settings window as a Chromium app window,
// the file dialogs through zenity and the clipboard through xclip. The
// terminal is the typing pad of quillon-desk, typing into a window of the
// stand-in desktop through the real hook procedures; its Ctrl+O and Ctrl+Q are
// the tray's two entries.
//
// With a control secret the program is the tests': its files, clipboard,
// dialogs and elevation are then the stand-in desktop's, which the tests script.
#ifndef _WIN32

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <variant>

#include "app_config/app_config.h"
#include "app/program_context.h"
#include "hook/keyboard_side.h"
#include "platform/posix/browser_window.h"
#include "platform/posix/file_dialog.h"
#include "platform/posix/file_system.h"
#include "platform/posix/instance_lock_file.h"
#include "platform/posix/process.h"
#include "platform/posix/stop_signals.h"
#include "programs/desk_options.h"
#include "programs/desk_pad.h"
#include "programs/desktop_clipboard.h"
#include "programs/quillon_options.h"
#include "programs/quillon_program.h"
#include "settings/settings_store.h"
#include "shell/page_serving.h"
#include "shell/startup.h"
#include "testing/control/control_channel.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_app.h"
#include "testing/standin/desktop_script.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/process.h"

namespace quillon {

namespace {

int usage_error(const std::string& message) {
    std::fprintf(stderr, "quillon: %s\n(quillon --help tells how to use it)\n", message.c_str());
    return 2;
}

std::mutex& output_lock() {
    static std::mutex lock;
    return lock;
}

// One whole line on standard error, from any thread; above the pad while it runs.
void tell(std::string_view line) {
    std::lock_guard hold(output_lock());
    print_above_pad(line, stderr);
}

void print_address(const std::string& url) {
    std::lock_guard hold(output_lock());
    print_above_pad("Quillon settings page: " + url, stdout);
}

// The language hotkey as now configured (the page may change it), for the
// pad's Ctrl+Space.
std::string configured_toggle_language() { return keyboard_toggle_language().value_or(default_toggle_language()); }

// The settings window's own Chromium profile, beside the settings.
std::string browser_profile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/quillon/chromium";
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/quillon/chromium";
    return "/tmp/quillon-" + std::to_string(geteuid()) + "/chromium";
}

BrowserLaunch browser_launch(const QuillonOptions& options) {
    BrowserLaunch launch;
    launch.executable = options.browser.value_or(default_browser());
    launch.profile_folder = browser_profile();
    launch.as_root = geteuid() == 0;
    launch.width = static_cast<int>(MAIN_WINDOW_CONFIG.size.width);
    launch.height = static_cast<int>(MAIN_WINDOW_CONFIG.size.height);
    return launch;
}

// Opens once; everyone waiting then goes on.
class Gate {
public:
    void open() {
        {
            std::lock_guard hold(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock hold(mutex_);
        opened_.wait(hold, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The ports of this machine, for a program that a person uses.
struct MachinePorts {
    PosixFileSystem files;
    DesktopClipboard clipboard{tell};
    ZenityFileDialogs dialogs{tell};
    PosixProcess process;
};

// The ports the tests script, for a program with a control channel.
struct ScriptedPorts {
    StandinFileDialogs dialogs;
    StandinProcess process;
};

std::atomic<StandinDesktopApp*> running_app{nullptr};
std::atomic<ZenityFileDialogs*> running_dialogs{nullptr};

// The tray's entry, as if chosen there: on the UI loop, also before the
// tray icon exists.
void choose_tray_entry(std::string_view id) {
    StandinDesktopApp* app = running_app.load();
    if (app == nullptr) return;
    app->post_to_ui([app, id = std::string(id)] { on_tray_menu_event(DesktopPorts{*app, *app}, id); });
}

void quit_program() {
    // A file dialog keeps the UI loop in its command: the quit would wait
    // behind it until the person closed the dialog.
    if (ZenityFileDialogs* dialogs = running_dialogs.load()) dialogs->end_dialogs();
    if (running_app.load() == nullptr) std::_Exit(0);
    choose_tray_entry(TRAY_ITEM_QUIT);
}

}  // namespace

int run_quillon(const std::vector<std::string>& arguments) {
    // Before any thread starts, so that every thread leaves them to this one.
    watch_stop_signals([](int) { quit_program(); });
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    auto parsed = parse_quillon_options(args, std::getenv(CONTROL_SECRET_VARIABLE));
    if (auto* error = std::get_if<QuillonUsageError>(&parsed)) return usage_error(error->message);
    const QuillonOptions options = std::get<QuillonOptions>(std::move(parsed));
    if (options.help) {
        std::fputs(quillon_usage().c_str(), stdout);
        return 0;
    }
    std::vector<ScriptStep> script;
    if (options.script) {
        auto steps = read_script_option(*options.script);
        if (auto* error = std::get_if<std::string>(&steps)) return usage_error(*error);
        script = std::get<std::vector<ScriptStep>>(std::move(steps));
    }

    const bool scripted = !options.control_secret.empty();
    Desktop& desk = standin_desktop();
    std::mutex desk_lock;
    MachinePorts machine;
    ScriptedPorts standins;
    Ports ports = desk.ports();
    ports.environment = &system_environment();
    if (scripted) {
        ports.file_dialogs = &standins.dialogs;
        ports.process = &standins.process;
    } else {
        ports.files = &machine.files;
        ports.clipboard = &machine.clipboard;
        ports.file_dialogs = &machine.dialogs;
        ports.process = &machine.process;
    }
    ScopedProgramContext context(ports);

    std::optional<SettingsPlace> settings_place;
    if (scripted) {
        // The tests' settings live in the stand-in desktop, starting from FILE.
        if (options.settings_file) {
            const std::optional<std::string> text = read_whole_file(*options.settings_file);
            if (!text) return usage_error("cannot read the settings file " + *options.settings_file);
            desk.files().put_file(settings_file_path(desk.files()), *text);
        }
    } else if (options.settings_file) {
        settings_place = settings_place_of_file(*options.settings_file);
    } else {
        settings_place = xdg_settings_place(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    }

    StandinDesktopApp app(TrayAtStart::absent);
    app.set_arguments(arguments);
    app.run_tasks_on_worker();
    InstanceLockFile instance(options.instance_lock.value_or(default_instance_lock_path()));

    std::shared_ptr<PageHost> pages;
    const auto fresh_url = [&pages] { return pages ? pages->launch_url(MAIN_WINDOW_LABEL) : std::string(); };
    BrowserWindow browser(BrowserWindow::Needs{
        browser_launch(options),
        tell,
        fresh_url,
        // Closed by the user, or failed: the settings window is hidden, as
        // its close box would, so that "Cấu hình" opens it again.
        [&app] { app.request_close(std::string(MAIN_WINDOW_LABEL)); },
    });
    const bool use_browser = !options.no_browser;

    Gate pad_gate;
    bool shown_before = false;
    // On the UI loop: the settings window held in memory is what the tray,
    // the pad and the page change; a real window follows it.
    app.watch_windows([&](const WindowEvent& event) {
        if (event.label != MAIN_WINDOW_LABEL) return;
        if (event.kind == WindowEvent::Kind::hidden) {
            browser.close();
        } else if (event.kind == WindowEvent::Kind::shown) {
            // The address printed at the start serves the first showing; each
            // later one prints a fresh one to open by hand, display or not (a
            // spent address tells the user to get one so).
            if (shown_before) print_address(fresh_url());
            if (use_browser && has_display()) {
                browser.open(fresh_url());
            } else if (use_browser) {
                tell(
                    "quillon: there is no display (DISPLAY is not set), so no Chromium window opens: open "
                    "the address above in a browser");
            }
            shown_before = true;
            pad_gate.open();
        }
    });

    PageServing serving;
    serving.options.port = options.page_port.value_or(DEFAULT_PAGE_HOST_PORT);
    serving.options.control_secret = options.control_secret;
    // The stand-in desktop has no tray: the pad's Ctrl+O is its "Cấu hình".
    serving.options.way_back = std::string(TERMINAL_WAY_BACK);
    const bool on_terminal = desk_pad_available();
    // Once this instance is the one that runs (a second one says nothing more).
    serving.served = [&](const std::shared_ptr<PageHost>& host) {
        pages = host;
        app.forward_events([host](std::string_view event, std::string_view json) { host->emit_to_all(event, json); });
        print_address(host->launch_url(MAIN_WINDOW_LABEL));
        if (on_terminal) return;
        const bool stream = standard_input_is_a_stream();
        if (!options.script) {
            tell(std::string("quillon: standard input is not a terminal, so there is no typing pad; quillon runs "
                             "until SIGTERM or SIGINT") +
                 (stream ? " or until its standard input closes" : ""));
        }
        if (stream) watch_standard_input_end(quit_program);
    };

    ProgramStart start{instance, DesktopPorts{app, app}, serve_app_pages(std::move(serving)),
                       scripted ? control_channel(ControlDesk{&app, &desk, &desk_lock, &desk.clipboard(), &desk.files(),
                                                              &standins.dialogs, &standins.process, &desk.registry()})
                                : ControlChannel{},
                       [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }, settings_place,
                       isatty(STDERR_FILENO) == 1 ? std::function<void(std::string_view)>(tell)
                                                  : std::function<void(std::string_view)>(),
                       tell,
                       // Unlike "already running", a lock that cannot be had is a
                       // fault to mend (a folder missing, a file of another user).
                       [&instance] {
                           tell("quillon: the lock file that keeps Quillon to one instance cannot be used (" +
                                instance.failure() +
                                "), so Quillon does not start; --instance-lock PATH names another lock file");
                       }};
    running_app = &app;
    running_dialogs = &machine.dialogs;
    if (options.background) pad_gate.open();

    // The keyboard: typed once the hook is in, beside the UI loop.
    std::thread keyboard([&] {
        if (!desk.wait_until_hooked()) return;
        {
            std::lock_guard hold(desk_lock);
            desk.open_app(options.app);
        }
        if (options.script) {
            std::lock_guard hold(desk_lock);
            play_desk_script(desk, script);
            std::lock_guard print(output_lock());
            std::printf("%s\n", desk.foreground_text().c_str());
            std::fflush(stdout);
        } else if (on_terminal) {
            // What the start prints comes before the pad takes the terminal.
            pad_gate.wait();
            DeskPadOptions pad;
            pad.desktop = &desk;
            pad.toggle_language = configured_toggle_language;
            pad.desk_lock = &desk_lock;
            pad.show_settings = [] { choose_tray_entry(TRAY_ITEM_SHOW); };
            pad.quit = quit_program;
            run_desk_pad(pad);
            quit_program();
        }
    });
    keyboard.detach();

    const int code = run_program(start);
    pad_gate.open();
    // The program's end closes the window it opened.
    browser.close();
    // The pad may still wait for a key: the process ends without it, and
    // the terminal gets back the mode it had.
    end_pad_drawing();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace quillon

#endif
