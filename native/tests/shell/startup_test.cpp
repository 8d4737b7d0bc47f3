#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_handle.h"
#include "app/debug_log.h"
#include "hook/keyboard_side.h"
#include "app/program_context.h"
#include "app/tray_icon.h"
#include "shell_fixture.h"

namespace quillon::testing {
namespace {

std::vector<std::string> shell_calls(const StandinDesktopApp& app) {
    std::vector<std::string> calls;
    for (const std::string& call : app.calls()) {
        if (!call.starts_with("find_")) calls.push_back(call);
    }
    return calls;
}

// The steps of start-up in their order: the stored settings reach the
// keyboard side and the commands, then the set-up shows the settings window,
// adds the tray icon, sets its picture and readies the on-screen display.
TEST_F(ShellTest, StartsTheKeyboardSideThenSetsUpTheApplication) {
    write_settings_file(R"({"enabled": false, "inputMethod": "vni"})");
    start_and_set_up();

    EXPECT_TRUE(desk.wait_until_hooked());
    EXPECT_FALSE(current_vietnamese_mode());
    {
        AppState& app_state = program_context().app_state;
        std::lock_guard hold(app_state.mutex);
        EXPECT_EQ(app_state.settings.inputMethod, InputMethod::Vni);
    }
    ASSERT_TRUE(app_handle().has_value());
    EXPECT_EQ(app_handle()->app, static_cast<DesktopApp*>(&app));
    EXPECT_EQ(shell_calls(app), (std::vector<std::string>{
                                    "show_window main",
                                    "focus_window main",
                                    "add_tray_icon main",
                                    "set_tray_icon_picture main 64x64",
                                    "set_ignore_mouse osd true",
                                    "hide_window osd",
                                }));
    EXPECT_EQ(app.tray_picture(TRAY_ICON_ID), load_tray_icons()->english);
    const std::vector<TrayMenuItem> menu = *app.tray_menu(TRAY_ICON_ID);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].id, "show");
    EXPECT_EQ(menu[0].text, "Cấu hình");
    EXPECT_EQ(menu[1].id, "quit");
    EXPECT_EQ(menu[1].text, "Thoát");
    EXPECT_TRUE(menu[0].enabled && menu[1].enabled);
    EXPECT_TRUE(app.window("main")->visible);
    EXPECT_TRUE(app.window("main")->focused);
    EXPECT_FALSE(app.window("osd")->visible);
    EXPECT_TRUE(app.window("osd")->ignores_mouse);
}

// Start-up brings the autostart value in line with the stored wish.
TEST_F(ShellTest, AutostartValueFollowsTheStoredSetting) {
    write_settings_file(R"({"startWithOs": true})");
    start_and_set_up();
    EXPECT_EQ(control("autostart").value, R"("\"C:\\Program Files\\Quillon\\quillon.exe\" --background")");
}

// Only an argument that is exactly "--background" keeps the settings window
// hidden, wherever it stands.
TEST_F(ShellTest, BackgroundSwitchCountsOnlyExactly) {
    const struct {
        std::vector<std::string> arguments;
        bool background;
    } cases[] = {
        {{"quillon.exe"}, false},
        {{"quillon.exe", "--background"}, true},
        {{"quillon.exe", "--page-port", "0", "--background"}, true},
        {{"--background"}, true},
        {{"quillon.exe", "--Background"}, false},
        {{"quillon.exe", "--background=1"}, false},
        {{"quillon.exe", "-background"}, false},
        {{"quillon.exe", " --background"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(started_in_background(c.arguments), c.background) << c.arguments.back();
    }
}

TEST_F(ShellTest, InTheBackgroundNoWindowShowsAndTheTrayShowsTheStoredMode) {
    start_and_set_up({"quillon.exe", "--background"});
    EXPECT_FALSE(app.window("main")->visible);
    EXPECT_FALSE(app.window("osd")->visible);
    EXPECT_EQ(app.tray_picture(TRAY_ICON_ID), load_tray_icons()->vietnamese);
}

// A second copy ends at once with exit code 0 and touches nothing: no hook,
// no window, no tray, no settings read.
TEST_F(ShellTest, SecondInstanceEndsAtOnceWithoutEffect) {
    StandinSingleInstance first{machine};
    ASSERT_EQ(first.claim(), InstanceClaim::first);
    start();
    EXPECT_EQ(ended(), 0);
    EXPECT_TRUE(app.calls().empty());
    EXPECT_FALSE(handlers.has_value());
    EXPECT_FALSE(desk.keyboard_hooked());
    EXPECT_FALSE(lock_hook_state().exists());
    EXPECT_TRUE(desk.files().journal().empty());
}

TEST_F(ShellTest, FailedInstanceCheckEndsSilently) {
    machine.fail_claims(true);
    start();
    EXPECT_EQ(ended(), 0);
    EXPECT_TRUE(app.calls().empty());
    EXPECT_TRUE(standard_error.empty());
}

// Where the program can say why (quillon on Linux), a mark that cannot be
// made is told and ends with a status of its own, having touched nothing.
TEST_F(ShellTest, FailedInstanceCheckToldWhereItCanBe) {
    tells_no_instance_mark = true;
    machine.fail_claims(true);
    start();
    EXPECT_EQ(ended(), EXIT_NO_INSTANCE_MARK);
    EXPECT_EQ(no_instance_mark_told, 1);
    EXPECT_TRUE(app.calls().empty());
    EXPECT_FALSE(desk.keyboard_hooked());
    EXPECT_TRUE(desk.files().journal().empty());
}

// Another instance running is no failure: status 0, and not told as one.
TEST_F(ShellTest, SecondInstanceIsNoFailedInstanceCheck) {
    tells_no_instance_mark = true;
    StandinSingleInstance first{machine};
    ASSERT_EQ(first.claim(), InstanceClaim::first);
    start();
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(no_instance_mark_told, 0);
}

// The elevated copy of a restarting instance finds the instance still held;
// it waits for the old one to go instead of ending, so the program never
// stops running.
TEST_F(ShellTest, CopyOfARestartingInstanceWaitsForItToEnd) {
    StandinSingleInstance restarting{machine};
    ASSERT_EQ(restarting.claim(), InstanceClaim::first);
    ASSERT_TRUE(restarting.mark_restarting());
    start();
    EXPECT_EQ(exit_code.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_TRUE(app.calls().empty());

    restarting.end_process();
    ASSERT_TRUE(eventually([&] { return app.tray_menu(TRAY_ICON_ID).has_value(); }));
    EXPECT_TRUE(machine.instance_held());
}

TEST_F(ShellTest, RestartMarkIsGoneWhenTheRestartFailed) {
    StandinSingleInstance holder{machine};
    ASSERT_EQ(holder.claim(), InstanceClaim::first);
    ASSERT_TRUE(holder.mark_restarting());
    holder.clear_restart_mark();
    start();
    EXPECT_EQ(ended(), 0);
}

// A hotkey pressed before the set-up runs decides the first tray picture,
// not the stored "enabled".
TEST_F(ShellTest, FirstTrayPictureFollowsTheKeyboardSide) {
    write_settings_file(R"({"enabled": true})");
    // Queued ahead of the set-up: runs when the loop starts, after the hook.
    app.post_to_ui([] { toggle_keyboard_language(); });
    start_and_set_up();
    EXPECT_FALSE(current_vietnamese_mode());
    EXPECT_EQ(app.tray_picture(TRAY_ICON_ID), load_tray_icons()->english);
}

// A tray program's standard error is seen by nobody: the fatal text is in
// the debug log's file too, before the process ends.
TEST_F(ShellTest, PagesThatCannotBeServedStopTheStartWithCode101) {
    desk.environment().set_variable(u"TEMP", u"C:\\Temp");
    desk.files().put_folder("C:\\Temp");
    pages_error = "address 127.0.0.1:51731 is in use";
    start();
    EXPECT_EQ(ended(), 101);
    const std::string text = "Lỗi khi khởi chạy ứng dụng Quillon: address 127.0.0.1:51731 is in use";
    EXPECT_EQ(standard_error, text + "\n");
    ASSERT_TRUE(log_file_at_exit.has_value());
    EXPECT_NE(log_file_at_exit->find("[CORE] " + text + "\n"), std::string::npos) << *log_file_at_exit;
}

TEST_F(ShellTest, FailedSetUpStopsTheProgramWithCode101) {
    app.fail(DesktopOperation::AddTrayIcon, "no notification area");
    start();
    EXPECT_EQ(ended(), 101);
    const std::string text = "Failed to setup app: error encountered during setup hook: no notification area";
    EXPECT_EQ(standard_error, text + "\n");
    const std::vector<std::string> log = take_debug_logs();
    EXPECT_NE(std::ranges::find(log, text), log.end());
}

// The elevated restart marks the instance as restarting before it starts the
// copy (which then waits for this one to end) and ends this one with code 0;
// a declined prompt leaves no mark behind.
TEST_F(ShellTest, ElevatedRestartMarksTheHandOverAndEnds) {
    start_and_set_up();
    process.answer_elevated_start(5);
    const Result<std::string> declined = on_ui([&] { return handlers->invoke("main", "restart_as_admin", "{}"); });
    EXPECT_FALSE(declined.ok());
    EXPECT_FALSE(machine.restart_marked());

    process.answer_elevated_start(42);
    on_ui([&] { return handlers->invoke("main", "restart_as_admin", "{}"); });
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(process.elevated_starts().size(), 2u);
    EXPECT_TRUE(machine.restart_marked());
    EXPECT_TRUE(machine.instance_held());
}

}  // namespace
}  // namespace quillon::testing
