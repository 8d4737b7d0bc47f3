// quillon-desk: the input method on a stand-in desktop. It starts the keyboard
// side as the program does, brings a window of the chosen program to the
// front, types a script (or, on a terminal, whatever the user types) through
// the real hook procedures and prints the window's text.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "platform/posix/stop_signals.h"
#include "programs/desk_options.h"
#include "programs/desk_pad.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_script.h"
#include "hook/keyboard_side.h"
#include "app/program_context.h"

namespace {

using namespace quillon;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "quillon-desk: %s\n(quillon-desk --help tells how to use it)\n", message.c_str());
    return 2;
}

// SIGTERM, SIGINT and SIGHUP end the pad as Ctrl+D does, but from another
// thread while the pad may wait for a key: ending the pad's drawing gives the
// terminal back the mode it had. Before any thread starts.
void end_pad_on_stop_signals() {
    watch_stop_signals([](int) {
        end_pad_drawing();
        std::fflush(stdout);
        std::_Exit(0);
    });
}

int run(const DeskOptions& options) {
    QuillonSettings settings = default_settings();
    if (options.settings_file) {
        auto read = read_desk_settings(*options.settings_file);
        if (auto* error = std::get_if<DeskUsageError>(&read)) return usage_error(error->message);
        DeskSettings& loaded = std::get<DeskSettings>(read);
        if (!loaded.problem.empty()) {
            std::fprintf(stderr, "quillon-desk: %s; using the default settings\n", loaded.problem.c_str());
        }
        settings = std::move(loaded.settings);
    }

    std::vector<ScriptStep> steps;
    if (options.script) {
        auto parsed = read_script_option(*options.script);
        if (auto* error = std::get_if<std::string>(&parsed)) return usage_error(*error);
        steps = std::get<std::vector<ScriptStep>>(std::move(parsed));
    } else if (!desk_pad_available()) {
        return usage_error("no SCRIPT given, and standard input is not a terminal for the typing pad");
    } else {
        end_pad_on_stop_signals();
    }

    Desktop& desktop = standin_desktop();
    if (options.trace) {
        desktop.set_trace(
            [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); });
    }
    // The desktop's clock, so that {Wait:MS} moves the time the hook sees; the
    // debug log still goes where the program's own would.
    const Ports machine = ports();
    Ports desk_ports = desktop.ports();
    desk_ports.environment = machine.environment;
    desk_ports.files = machine.files;
    ScopedProgramContext context(desk_ports);
    const std::string toggle_language = settings.hotkey.toggleLanguage;
    install_hook(std::move(settings));
    if (!desktop.wait_until_hooked()) {
        std::fputs("quillon-desk: the keyboard hook could not be installed\n", stderr);
        return 1;
    }
    desktop.open_app(options.app);

    int status = 0;
    if (options.script) {
        play_desk_script(desktop, steps);
        std::printf("%s\n", desktop.foreground_text().c_str());
    } else {
        DeskPadOptions pad;
        pad.desktop = &desktop;
        pad.toggle_language = [&] { return toggle_language; };
        status = run_desk_pad(pad);
    }
    desktop.end_message_loop();
    wait_for_hook_thread_end();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = parse_desk_options(args);
    if (auto* error = std::get_if<DeskUsageError>(&parsed)) return usage_error(error->message);
    const DeskOptions& options = std::get<DeskOptions>(parsed);
    if (options.help) {
        std::fputs(desk_usage().c_str(), stdout);
        return 0;
    }
    return run(options);
}
