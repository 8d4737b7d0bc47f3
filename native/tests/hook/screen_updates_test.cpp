// What the keyboard side shows on screen from the hook thread: a tray refresh
// and the pages' event when a change of window changes the effective mode, and the toggle's
// event, tray picture and on-screen display after the hotkey.
#include "support/keyboard_fixture.h"

#include <algorithm>

#include "testing/standin/desktop_app.h"
#include "testing/standin/recent_records.h"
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

// quillon on Linux runs on the stand-ins for as long as its user likes: what
// they note of each toggle and each correction must not grow with the run.
TEST_F(KeyboardSideTest, ALongRunKeepsWhatTheStandinsNoteBounded) {
    StandinDesktopApp app;
    start();
    ASSERT_TRUE(set_app_handle(AppHandle{&app}));
    constexpr int TOGGLES = 20000;
    for (int i = 0; i < TOGGLES; ++i) {
        // A correction ("as" gives "á"), cleared again, then a toggle.
        play("as{BS}{BS}{Ctrl+Shift}");
        app.run_all_tasks();
    }
    EXPECT_LE(app.calls().size(), STANDIN_RECORD_LIMIT);
    EXPECT_LE(app.events().size(), STANDIN_RECORD_LIMIT);
    EXPECT_LE(desk.sent_batches().size(), STANDIN_RECORD_LIMIT);
    // The newest are kept: an even count of toggles ends in Vietnamese.
    ASSERT_FALSE(app.events().empty());
    EXPECT_EQ(app.events().back(), (EmittedEvent{"show-osd", "true"}));
    EXPECT_EQ(app.calls().back(), "emit_to_all show-osd true");
}

}  // namespace
}  // namespace quillon
