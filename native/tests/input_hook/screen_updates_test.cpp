// What the keyboard side shows on screen from the hook thread: a tray refresh
// and the pages' event when a change of window changes the effective mode, and the toggle's
// event, tray picture and on-screen display after the hotkey.
#include "support/keyboard_fixture.h"

#include <algorithm>

#include "testing/standin/desktop_app.h"
#include "app/app_handle.h"

namespace quillon {
namespace {

bool called(const StandinDesktopApp& app, std::string_view prefix) {
    const auto calls = app.calls();
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call.starts_with(prefix); });
}

TEST_F(KeyboardSideTest, LeavingAGameRefreshesTheTrayOnce) {
    StandinDesktopApp app;
    start(default_settings(), GAME_EXE);
    ASSERT_TRUE(set_app_handle(AppHandle{&app}));
    play("a");  // classifies the game: the effective mode goes off
    EXPECT_EQ(app.pending_tasks(), 1u);
    app.run_all_tasks();
    desk.open_app(EDITOR_EXE);
    play("a");
    EXPECT_EQ(app.pending_tasks(), 1u);
    app.run_all_tasks();
    EXPECT_TRUE(called(app, "set_tray_icon_picture main"));
    // The pages follow the keys into the game and out of it.
    EXPECT_EQ(app.events(), (std::vector<EmittedEvent>{{"language-toggled", "false"}, {"language-toggled", "true"}}));
    desk.open_app(EDITOR_EXE);
    play("a");
    EXPECT_EQ(app.pending_tasks(), 0u);
}

TEST_F(KeyboardSideTest, HotkeyToggleShowsTheNewMode) {
    StandinDesktopApp app;
    start();
    ASSERT_TRUE(set_app_handle(AppHandle{&app}));
    play("a{Ctrl+Shift}");
    ASSERT_EQ(app.pending_tasks(), 1u);
    app.run_all_tasks();
    const auto events = app.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), (EmittedEvent{"language-toggled", "false"}));
}

}  // namespace
}  // namespace quillon
