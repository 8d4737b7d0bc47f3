// The whole program started by its entry on the stand-in desktops: the
// keyboard desktop (hooks, foreground windows, registry, files) and the
// desktop framework (windows, tray, UI loop), one stand-in machine for the
// single-instance marks, and pages that are "served" by handing their
// handlers to the test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/standin/desktop.h"
#include "testing/standin/desktop_app.h"
#include "testing/standin/file_dialog.h"
#include "testing/standin/process.h"
#include "testing/standin/single_instance.h"
#include "hook/hook_thread.h"
#include "hook/keyboard_side.h"
#include "settings/settings_store.h"
#include "shell/startup.h"
#include "testing/control/control_channel.h"
#include "support/eventually.h"
#include "support/keyboard_fixture.h"

namespace quillon::testing {

class ShellTest : public ::testing::Test {
protected:
    // The stand-ins outlive the context, whose log writer may still use them.
    Desktop& desk = fresh_standin_desktop();
    StandinDesktopApp app{TrayAtStart::absent};
    StandinInstanceMachine machine;
    StandinFileDialogs dialogs;
    StandinProcess process;
    StandinSingleInstance instance{machine};
    ScopedProgramContext context{shell_ports()};
    std::optional<PageHostHandlers> handlers;  // what the pages were served with
    std::optional<std::string> pages_error;    // makes serving the pages fail
    std::string standard_error;
    // How often the program told that its single-instance mark could not be
    // made; only counted when `tells_no_instance_mark`, as quillon on Linux tells it.
    bool tells_no_instance_mark = false;
    std::atomic<int> no_instance_mark_told{0};
    std::optional<std::string> log_file_at_exit;  // with TEMP set to C:\Temp
    std::thread program;
    std::promise<int> exit_promise;
    std::future<int> exit_code = exit_promise.get_future();

    // The keyboard tests' ports, with the dialogs and the process of the commands.
    Ports shell_ports() {
        Ports ports = desk.ports();
        ports.file_dialogs = &dialogs;
        ports.process = &process;
        return ports;
    }

    void TearDown() override {
        if (program.joinable()) {
            app.exit(0);
            program.join();
        }
        desk.end_message_loop();
        wait_for_hook_thread_end();
    }

    void write_settings_file(const std::string& json) { desk.files().put_file(settings_file_path(desk.files()), json); }

    ProgramStart program_start() {
        ServePages serve = [this](PageHostHandlers given) -> ServedPages {
            if (pages_error) return ServedPages{nullptr, nullptr, *pages_error};
            handlers = std::move(given);
            return ServedPages{std::make_shared<int>(0), nullptr, {}};
        };
        ControlDesk desk_parts{&app, &desk, nullptr, &desk.clipboard(), &desk.files(), &dialogs};
        ProgramStart start{instance, DesktopPorts{app, app}, serve, control_channel(desk_parts),
                           [this](std::string_view text) { standard_error += text; }};
        if (tells_no_instance_mark) start.tell_no_instance_mark = [this] { ++no_instance_mark_told; };
        return start;
    }

    // Runs the work on the UI loop and waits for it.
    template <class Work>
    auto on_ui(Work work) {
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto result = task.get_future();
        app.post_to_ui([&task] { task(); });
        EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return result.get();
    }

    // Runs the entry on its own thread, as the process's main thread would.
    void start(std::vector<std::string> arguments = {"quillon.exe"}) {
        app.set_arguments(std::move(arguments));
        program = std::thread([this] {
            ProgramStart start = program_start();
            const int code = run_program(start);
            // What a process ending now leaves in the debug log's file.
            log_file_at_exit = desk.files().file_content("C:\\Temp\\quillon_debug.log");
            exit_promise.set_value(code);
        });
    }

    // Starts the program and waits until its set-up has run.
    void start_and_set_up(std::vector<std::string> arguments = {"quillon.exe"}) {
        start(std::move(arguments));
        ASSERT_TRUE(eventually([&] { return app.tray_menu(TRAY_ICON_ID).has_value(); }));
        ASSERT_TRUE(eventually([&] { return !app.window("osd")->visible && app.window("osd")->ignores_mouse; }));
        on_ui([] {});
    }

    // The exit code, once the entry has returned.
    std::optional<int> ended() {
        if (exit_code.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
        program.join();
        return exit_code.get();
    }

    Result<std::string> control(std::string_view request, std::string_view args = "{}") {
        return on_ui([&] { return handlers->control(request, args); });
    }
};

}  // namespace quillon::testing
