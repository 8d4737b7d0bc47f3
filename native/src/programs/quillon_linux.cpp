// quillon on Linux: the whole program on the stand-in desktop. The pages are
// served on 127.0.0.1 and the settings page opens in Chromium's app mode; the
// terminal is the typing pad of quillon-desk, typing into a window of the
// stand-in desktop through the real hook procedures.
#ifndef _WIN32

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <variant>

#include "programs/desk_options.h"
#include "programs/desk_pad.h"
#include "programs/quillon_options.h"
#include "programs/quillon_program.h"
#include "platform/posix/instance_lock_file.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_app.h"
#include "testing/standin/desktop_script.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/process.h"
#include "hook/keyboard_side.h"
#include "settings/settings_store.h"
#include "shell/page_serving.h"
#include "shell/startup.h"
#include "testing/control/control_channel.h"
#include "keyboard/hook_state.h"
#include "app/program_context.h"

extern char** environ;

namespace quillon {

namespace {

int usage_error(const std::string& message) {
    std::fprintf(stderr, "quillon: %s\n(quillon --help tells how to use it)\n", message.c_str());
    return 2;
}

// The language hotkey as now configured (the page may change it), for the
// pad's Ctrl+Space.
std::string configured_toggle_language() {
    HookStateGuard guard = lock_hook_state();
    return guard.exists() ? guard.state().settings.hotkey.toggleLanguage : default_toggle_language();
}

std::string chromium_path() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return {};
}

std::string chromium_profile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = config != nullptr && config[0] == '/' ? std::filesystem::path(config)
                                 : home != nullptr                      ? std::filesystem::path(home) / ".config"
                                                                        : std::filesystem::temp_directory_path();
    return (base / "quillon" / "chromium").string();
}

// Opens the page in its own Chromium app window with a profile of its own,
// so that its local storage lasts from one run to the next.
void open_in_chromium(const std::string& url) {
    const std::string chromium = chromium_path();
    const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (chromium.empty() || !display) return;
    const std::string app = "--app=" + url;
    const std::string profile = "--user-data-dir=" + chromium_profile();
    char* const argv[] = {const_cast<char*>(chromium.c_str()), const_cast<char*>(app.c_str()),
                          const_cast<char*>(profile.c_str()), const_cast<char*>("--no-first-run"), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, chromium.c_str(), &quiet, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "quillon: could not start %s\n", chromium.c_str());
    }
    posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace

int run_quillon(const std::vector<std::string>& arguments) {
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

    Desktop& desk = standin_desktop();
    std::mutex desk_lock;
    StandinFileDialogs dialogs;
    StandinProcess process;
    Ports ports = desk.ports();
    ports.environment = &system_environment();
    ports.file_dialogs = &dialogs;
    ports.process = &process;
    ScopedProgramContext context(ports);
    if (options.settings_file) {
        const std::optional<std::string> text = read_whole_file(*options.settings_file);
        if (!text) return usage_error("cannot read the settings file " + *options.settings_file);
        desk.files().put_file(settings_file_path(desk.files()), *text);
    }

    StandinDesktopApp app(TrayAtStart::absent);
    app.set_arguments(arguments);
    app.run_tasks_on_worker();
    InstanceLockFile instance(options.instance_lock.value_or(default_instance_lock_path()));

    PageServing serving;
    serving.options.port = options.page_port.value_or(DEFAULT_PAGE_HOST_PORT);
    serving.options.control_secret = options.control_secret;
    serving.served = [&](const std::shared_ptr<PageHost>& host) {
        app.forward_events([host](std::string_view event, std::string_view json) { host->emit_to_all(event, json); });
        const std::string url = host->launch_url(MAIN_WINDOW_LABEL);
        std::printf("Quillon settings page: %s\n", url.c_str());
        std::fflush(stdout);
        if (!options.no_browser && !options.background) open_in_chromium(url);
    };

    ProgramStart start{instance, AppDesktop{app, app}, serve_app_pages(std::move(serving)),
                       control_channel(ControlDesk{&app, &desk, &desk_lock, &desk.clipboard(), &desk.files(),
                                                   &dialogs, &process, &desk.registry()}),
                       [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }};

    // Kept before the pad can make the terminal raw.
    termios terminal{};
    const bool on_terminal = desk_pad_available() && tcgetattr(STDIN_FILENO, &terminal) == 0;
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
            std::printf("%s\n", desk.foreground_text().c_str());
            std::fflush(stdout);
        } else if (desk_pad_available()) {
            run_desk_pad(desk, configured_toggle_language, &desk_lock);
            app.exit(0);
        }
    });

    const int code = run_program(start);
    // The pad may still wait for a key: the process ends without it.
    if (on_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &terminal);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace quillon

#endif
