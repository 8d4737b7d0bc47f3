// quillon on Windows: the program on the Windows desktop, its pages served
// on 127.0.0.1 to the settings window's browser and its events to the
// on-screen display.
#ifdef _WIN32

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>

#include "programs/quillon_options.h"
#include "programs/quillon_program.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/desktop.h"
#include "app/debug_log.h"
#include "app_config/app_config.h"
#include "app_config/win32_window_spec.h"
#include "hook/keyboard_side.h"
#include "shell/page_serving.h"
#include "shell/startup.h"
#ifdef QUILLON_CONTROL_CHANNEL
#include "testing/control/control_channel.h"
#endif

namespace quillon {

namespace {

#ifdef QUILLON_CONTROL_CHANNEL
// The test variant: the control channel over the real desktop, where the
// requests that script stand-ins answer an error.
ControlChannel program_control_channel() { return control_channel(ControlDesk{}); }
std::string program_control_secret(const QuillonOptions& options) { return options.control_secret; }
#else
ControlChannel program_control_channel() { return {}; }
std::string program_control_secret(const QuillonOptions&) { return {}; }
#endif

}  // namespace

int run_quillon(const std::vector<std::string>& arguments) {
    make_process_dpi_aware();
    // Only the page port and the control secret count here; every other
    // argument is the set-up's business ("--background") or none at all.
    const std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    auto parsed = parse_quillon_options(args, std::getenv(CONTROL_SECRET_VARIABLE));
    QuillonOptions options;
    if (auto* given = std::get_if<QuillonOptions>(&parsed)) options = *given;

    // Set once the pages are served, before the UI loop runs; read on the UI thread.
    static std::shared_ptr<PageHost> pages;
    static const auto write_error = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); };
    static Win32Desktop desktop(Win32DesktopNeeds{
        [](std::string_view label) { return pages ? pages->launch_url(label) : std::string(); },
        // The on-screen display is drawn natively: every page stream is the settings page's.
        [] { return pages && pages->event_stream_count() > 0; },
        [](std::string_view event, std::string_view json) {
            if (pages) pages->emit_to_all(event, json);
        },
        [](std::string_view line) { debug_log(line); },
        [](std::string_view reason) {
            report_fatal_text(write_error, std::string(START_FAILED_TEXT) + ": " + std::string(reason));
        },
        window_spec_of(MAIN_WINDOW_CONFIG),
        window_spec_of(OSD_WINDOW_CONFIG),
        {},  // the shell opens the default browser
    });

    PageServing serving;
    serving.options.port = options.page_port.value_or(DEFAULT_PAGE_HOST_PORT);
    serving.options.control_secret = program_control_secret(options);
    serving.options.way_back = std::string(TRAY_WAY_BACK);
    serving.served = [](const std::shared_ptr<PageHost>& host) {
        pages = host;
        std::printf("Quillon settings page: %s\n", host->launch_url(MAIN_WINDOW_LABEL).c_str());
        std::fflush(stdout);
    };
    ProgramStart start{win32_single_instance(), DesktopPorts{desktop, desktop}, serve_app_pages(std::move(serving)),
                       program_control_channel(), write_error};
    const int code = run_program(start);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace quillon

#endif
