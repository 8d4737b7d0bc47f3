#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "hook/keyboard_side.h"
#include "app/program_context.h"
#include "shell_fixture.h"

namespace quillon::testing {
namespace {

using Json = nlohmann::json;

// A click event. A false `released` stands for the button going down.
TrayIconEvent click(TrayButton button, bool released) {
    return TrayIconEvent{TrayIconEvent::Kind::click, button, released};
}

// What each mouse event over the tray icon does: only the left button's
// release shows the settings window; the release of the left or the right
// button opens the menu.
TEST_F(ShellTest, TrayIconEvents) {
    // One row per tray event, with the two outcomes expected of it. A left release both shows the
    // settings window and opens the menu.
    const struct {
        const char* name;
        TrayIconEvent event;
        bool shows_settings;
        bool opens_menu;
    } cases[] = {
        {"left released", click(TrayButton::left, true), true, true},
        {"right released", click(TrayButton::right, true), false, true},
        {"left pressed", click(TrayButton::left, false), false, false},
        {"middle released", click(TrayButton::middle, true), false, false},
        {"double click", {TrayIconEvent::Kind::double_click, TrayButton::left, false}, false, false},
        {"enter", {TrayIconEvent::Kind::enter}, false, false},
        {"move", {TrayIconEvent::Kind::move}, false, false},
        {"leave", {TrayIconEvent::Kind::leave}, false, false},
    };
    start_and_set_up({"quillon.exe", "--background"});
    for (const auto& c : cases) {
        // Hides the settings window before each case. Otherwise a window shown by the previous
        // case, such as "left released", would pass for this case's result.
        on_ui([&] { (void)app.hide_window("main"); });
        // The open count is kept over all the cases, so only this case's increase is compared.
        const std::size_t opens = app.tray_menu_opens();
        app.tray_icon_event(c.event);
        // An empty UI task, so the checks below see what the event did on the UI thread.
        on_ui([] {});
        EXPECT_EQ(app.window("main")->visible, c.shows_settings) << c.name;
        EXPECT_EQ(app.window("main")->focused, c.shows_settings) << c.name;
        EXPECT_EQ(app.tray_menu_opens() - opens, c.opens_menu ? 1u : 0u) << c.name;
    }
}

TEST_F(ShellTest, TrayItemShowBringsTheSettingsWindowBackAndFocusesIt) {
    start_and_set_up({"quillon.exe", "--background"});
    app.choose_tray_menu_item("show");
    on_ui([] {});
    EXPECT_TRUE(app.window("main")->visible);
    EXPECT_TRUE(app.window("main")->focused);

    // Already visible: focused again.
    on_ui([&] { (void)app.focus_window("osd"); });
    app.choose_tray_menu_item("show");
    on_ui([] {});
    EXPECT_TRUE(app.window("main")->focused);

    // An unknown menu id changes nothing, and the loop keeps running.
    app.choose_tray_menu_item("other");
    on_ui([] {});
    EXPECT_TRUE(app.loop_running());
}

// "Thoát" ends the process with exit code 0 and writes no settings file.
TEST_F(ShellTest, TrayItemQuitEndsWithCodeZeroWithoutSaving) {
    start_and_set_up();
    app.choose_tray_menu_item("quit");
    // ended() is the exit code the process ended with.
    EXPECT_EQ(ended(), 0);
    // A journal line starting with "write" or "replace" would mean quitting wrote a file.
    for (const std::string& line : desk.files().journal()) {
        EXPECT_FALSE(line.starts_with("write") || line.starts_with("replace")) << line;
    }
}

// A close request of either window hides it instead; the window stays, so
// showing it again brings it back as it was.
TEST_F(ShellTest, CloseRequestsHideTheWindow) {
    start_and_set_up();
    for (const char* label : {"main", "osd"}) {
        on_ui([&] { (void)app.show_window(label); });
        app.request_close(label);
        on_ui([] {});
        // ASSERT, not EXPECT, because the next line dereferences the optional window.
        ASSERT_TRUE(app.window(label).has_value()) << label;
        EXPECT_FALSE(app.window(label)->visible) << label;
    }
    // After both windows have been closed, "show" still brings back "main", since closing only hid
    // it.
    app.choose_tray_menu_item("show");
    on_ui([] {});
    EXPECT_TRUE(app.window("main")->visible);
    EXPECT_TRUE(app.loop_running());
}

TEST_F(ShellTest, PagesOwnWindowOperationsHideTheWindow) {
    start_and_set_up();
    // Both operations must answer ok and leave "main" hidden; "minimize" is refused.
    for (const char* operation : {"hide", "close"}) {
        on_ui([&] { (void)app.show_window("main"); });
        const Result<std::string> reply = on_ui([&] { return handlers->own_window("main", operation); });
        EXPECT_TRUE(reply.ok()) << operation << ": " << reply.error;
        EXPECT_FALSE(app.window("main")->visible) << operation;
    }
    EXPECT_FALSE(on_ui([&] { return handlers->own_window("main", "minimize"); }).ok());
}

// The theme the pages report is the one the on-screen display is drawn in;
// dark until they report.
TEST_F(ShellTest, PagesReportTheDisplaysTheme) {
    start_and_set_up();
    EXPECT_EQ(Json::parse(control("state").value.value())["osdTheme"], "dark");
    // Reports light and then dark, so each step changes the reported theme: dark at start, then
    // light, then dark again.
    for (const bool dark : {false, true}) {
        const Result<std::string> reply = on_ui([&] { return handlers->theme("main", dark); });
        EXPECT_TRUE(reply.ok()) << reply.error;
        EXPECT_EQ(Json::parse(control("state").value.value())["osdTheme"], dark ? "dark" : "light");
    }
}

// The control channel acts as the person at the desk would and reads back
// the windows, the tray and the mode.
TEST_F(ShellTest, ControlChannelDrivesTheTrayTheWindowsAndTheHotkey) {
    start_and_set_up({"quillon.exe", "--background"});
    app.run_tasks_on_worker();

    // Stands in for a left-button release on the tray icon. The "menuOpens" of 1 checked below
    // comes from this request.
    EXPECT_TRUE(control("tray-icon", R"({"button": "left", "released": true})").ok());
    Json state = Json::parse(control("state").value.value());
    EXPECT_EQ(state["windows"]["main"]["visible"], true);
    EXPECT_EQ(state["windows"]["osd"]["alwaysOnTop"], true);
    EXPECT_EQ(state["windows"]["osd"]["ignoresMouse"], true);
    EXPECT_EQ(state["tray"]["picture"], "vietnamese");
    EXPECT_EQ(state["tray"]["menu"][0]["text"], "Cấu hình");
    EXPECT_EQ(state["tray"]["menuOpens"], 1);

    EXPECT_TRUE(control("close-window", R"({"label": "main"})").ok());
    EXPECT_EQ(Json::parse(control("window", R"({"label": "main"})").value.value())["visible"], false);

    const Result<std::string> toggled = control("press-hotkey");
    ASSERT_TRUE(toggled.ok()) << toggled.error;
    // The reply is the mode after toggling. The tray picture and the events change on another
    // thread, so eventually() polls for them.
    EXPECT_EQ(toggled.value, "false");
    ASSERT_TRUE(eventually([&] {
        return Json::parse(control("state").value.value())["tray"]["picture"] == "english" && app.events().size() >= 2;
    }));
    // The toggle is announced before the display is shown.
    EXPECT_EQ(app.events()[0], (EmittedEvent{"language-toggled", "false"}));
    EXPECT_EQ(app.events()[1], (EmittedEvent{"show-osd", "false"}));
    EXPECT_TRUE(app.window("osd")->visible);

    // Quitting through the control channel ends the program with code 0, as the tray item does.
    EXPECT_TRUE(control("tray-menu", R"({"id": "quit"})").ok());
    EXPECT_EQ(ended(), 0);
}

TEST_F(ShellTest, ControlChannelRefusesWhatItDoesNotKnow) {
    start_and_set_up();
    EXPECT_EQ(control("dance").error, "unknown control request dance");
    // The arguments must be an object with an id. Both an array and an object without "id" are
    // refused.
    EXPECT_FALSE(control("tray-menu", "[1]").ok());
    EXPECT_FALSE(control("tray-menu", "{}").ok());
    EXPECT_FALSE(control("tray-icon", R"({"button": "thumb"})").ok());
    // A file name holding "..\" is refused.
    EXPECT_FALSE(control("file-path", R"({"name": "..\\x"})").ok());
}

TEST_F(ShellTest, ControlChannelScriptsTheStandinSystem) {
    start_and_set_up();
    EXPECT_EQ(control("read-settings").value, "null");
    EXPECT_EQ(control("foreground", R"({"exe": "notepad.exe"})").value, R"("notepad.exe")");
    EXPECT_EQ(control("type", R"({"script": "Vieetj"})").value, R"("Việt")");

    const Result<std::string> written = control("write-file", R"({"name": "a.json", "text": "[1]"})");
    // The path the write reply gives is read back, and it returns the same text.
    const std::string path = Json::parse(written.value.value())["path"];
    EXPECT_EQ(Json::parse(control("read-file", Json{{"path", path}}.dump()).value.value()), "[1]");

    EXPECT_EQ(control("get-clipboard").value, "null");
    EXPECT_TRUE(control("set-clipboard", R"({"text": "Tiếng Việt"})").ok());
    EXPECT_EQ(control("get-clipboard").value, R"("Tiếng Việt")");

    // Queued answers are used in order by later file dialogs. A null path makes the save dialog
    // come back cancelled.
    EXPECT_TRUE(control("queue-dialog", R"({"kind": "open", "path": "C:\\a.json"})").ok());
    EXPECT_TRUE(control("queue-dialog", R"({"kind": "save", "path": null})").ok());
    EXPECT_EQ(dialogs.choose_file(FileDialogKind::open, FileDialogFilter::json).path, "C:\\a.json");
    EXPECT_EQ(dialogs.choose_file(FileDialogKind::save, FileDialogFilter::text).kind,
              FileDialogAnswer::Kind::cancelled);
    // Each dialog asked is recorded with its kind and the file type of its filter.
    EXPECT_EQ(Json::parse(control("dialogs-asked").value.value()),
              Json::parse(R"([{"kind": "open", "filterType": "json"}, {"kind": "save", "filterType": "text"}])"));

    on_ui([&] { return handlers->invoke("main", "log_js", R"({"msg": "from the page"})"); });
    EXPECT_EQ(control("js-log").value, R"(["from the page"])");

    // The mutex is held while the flag is read.
    EXPECT_TRUE(control("poison-app-state").ok());
    AppState& app_state = program_context().app_state;
    std::lock_guard hold(app_state.mutex);
    EXPECT_TRUE(app_state.poisoned);
}

}  // namespace
}  // namespace quillon::testing
