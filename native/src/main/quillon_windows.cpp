// quillon on Windows: the program on the Windows desktop, its pages served
// on 127.0.0.1 to the windows' web views.
#ifdef _WIN32

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "main/quillon_options.h"
#include "main/quillon_program.h"
#include "platform/standin/desktop_app.h"
#include "platform/win32/single_instance_win32.h"
#include "shell/page_serving.h"
#include "shell/startup.h"

namespace quillon {

int run_quillon(const std::vector<std::string>& arguments) {
    // Only the page port and the control secret count here; every other
    // argument is the set-up's business ("--background") or none at all.
    const std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    auto parsed = parse_quillon_options(args, std::getenv(CONTROL_SECRET_VARIABLE));
    QuillonOptions options;
    if (auto* given = std::get_if<QuillonOptions>(&parsed)) options = *given;

    static StandinDesktopApp app(TrayAtStart::absent);
    app.set_arguments(arguments);
    app.run_tasks_on_worker();

    PageServing serving;
    serving.options.port = options.page_port.value_or(DEFAULT_PAGE_HOST_PORT);
    serving.options.control_secret = options.control_secret;
    serving.served = [](const std::shared_ptr<PageHost>& host) {
        app.forward_events([host](std::string_view event, std::string_view json) { host->emit_to_all(event, json); });
        std::printf("Quillon settings page: %s\n", host->launch_url("main").c_str());
        std::fflush(stdout);
    };
    ProgramStart start{win32_single_instance(), AppDesktop{app, app}, serve_app_pages(std::move(serving)),
                       ControlDesk{&app, nullptr, nullptr, nullptr, nullptr},
                       [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }};
    const int code = run_program(start);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace quillon

#endif
