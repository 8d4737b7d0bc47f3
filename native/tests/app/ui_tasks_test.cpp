#include <chrono>
#include <future>
#include <thread>

#include "support/keyboard_fixture.h"
#include "app/tray_icon.h"
#include "app/ui_tasks.h"

namespace quillon::testing {
namespace {

class UiTasksTest : public KeyboardTest {
protected:
    std::optional<Picture> tray_shows() { return desktop.tray_picture("main"); }
    std::optional<Picture> vietnamese() { return decode_tray_icon(vietnamese_tray_png()); }
    std::optional<Picture> english() { return decode_tray_icon(english_tray_png()); }
    // The payloads of the "language-toggled" events sent, in order.
    std::vector<std::string> language_events() const {
        std::vector<std::string> payloads;
        for (const EmittedEvent& event : desktop.events()) {
            if (event.event == "language-toggled") payloads.push_back(event.payload);
        }
        return payloads;
    }
};

TEST_F(UiTasksTest, AToggleTellsThePagesThenSetsTheTrayThenShowsTheDisplay) {
    QuillonSettings settings = default_settings();
    settings.osdPosition = "top-center";
    start_keyboard(settings);
    connect_desktop();

    EXPECT_FALSE(toggle_keyboard_language());
    EXPECT_EQ(desktop.pending_tasks(), 1U);
    EXPECT_TRUE(desktop.events().empty());  // nothing happens on the toggling thread
    desktop.clear_calls();
    desktop.run_all_tasks();
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{
                                   "emit_to_all language-toggled false",
                                   "find_tray_icon main",
                                   "set_tray_icon_picture main 64x64",
                                   "find_window osd",
                                   "set_ignore_mouse osd true",
                                   "primary_monitor",
                                   "move_window osd 845,40",
                                   "show_without_activating osd",
                                   "emit_to_all show-osd false",
                               }));
    EXPECT_EQ(tray_shows(), english());
}

TEST_F(UiTasksTest, AFailedLanguageEventStillUpdatesTrayAndDisplay) {
    desktop.fail(DesktopOperation::EmitToAll, "page not loaded");
    language_toggled_task(LanguageToggledTask{AppHandle{&desktop}, "center", true, take_tray_stamp()});
    EXPECT_EQ(tray_shows(), vietnamese());
    EXPECT_TRUE(desktop.window("osd")->visible);
    // Only the display's own emit is logged.
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"app.emit show-osd result: page not loaded"});
}

TEST_F(UiTasksTest, DisabledDisplayStillGetsTheEventAndTheTray) {
    language_toggled_task(LanguageToggledTask{AppHandle{&desktop}, "disabled", false, take_tray_stamp()});
    EXPECT_EQ(desktop.events(), (std::vector<EmittedEvent>{{"language-toggled", "false"}}));
    EXPECT_EQ(tray_shows(), english());
}

TEST_F(UiTasksTest, ATrayRefreshTellsThePagesAndSetsTheTray) {
    start_tray_refresh_task(AppHandle{&desktop}, true);
    desktop.run_all_tasks();
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"start_task", "emit_to_all language-toggled true",
                                                         "find_tray_icon main", "set_tray_icon_picture main 64x64"}));
    EXPECT_EQ(tray_shows(), vietnamese());
}

TEST_F(UiTasksTest, AFailedTaskStartIsLogged) {
    desktop.fail(DesktopOperation::StartTask, "worker pool closed");
    start_tray_refresh_task(AppHandle{&desktop}, true);
    EXPECT_EQ(desktop.pending_tasks(), 0U);
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"Failed to start UI task: worker pool closed"});
}

// Mended: tasks run in any order, and the last one to run used to win.
TEST_F(UiTasksTest, TasksRunOutOfOrderLeaveTheTrayAtTheNewestMode) {
    HookState& state = start_keyboard();
    connect_desktop();
    enter_game();
    // The hotkey in a game turns the override on: Vietnamese shows.
    EXPECT_TRUE(toggle_keyboard_language());
    // Then another game window comes to the front: the override is gone and
    // English shows; the classification starts a tray refresh.
    state.game_override = false;
    start_tray_refresh_task(AppHandle{&desktop}, effective_vietnamese_mode(state));

    desktop.run_newest_task();  // the refresh first
    desktop.run_newest_task();  // then the older toggle task
    EXPECT_EQ(tray_shows(), english());
    // The pages keep the newer mode; the older task still flashes the display.
    EXPECT_EQ(desktop.events(), (std::vector<EmittedEvent>{{"language-toggled", "false"}, {"show-osd", "true"}}));
}

TEST_F(UiTasksTest, TasksRunInOrderShowEachModeInTurn) {
    start_keyboard();
    connect_desktop();
    toggle_keyboard_language();
    toggle_keyboard_language();
    desktop.run_task(0);
    EXPECT_EQ(tray_shows(), english());
    desktop.run_task(0);
    EXPECT_EQ(tray_shows(), vietnamese());
}

// Mended: a settings update sets the tray at once; a toggle task started
// before it must not undo it when it runs later.
TEST_F(UiTasksTest, ATaskOlderThanASettingsUpdateDoesNotUndoItsTray) {
    start_keyboard();
    connect_desktop();
    toggle_keyboard_language();                    // English, task pending
    update_keyboard_settings(default_settings());  // enabled differs from the copy: Vietnamese
    EXPECT_EQ(tray_shows(), vietnamese());
    desktop.run_all_tasks();
    EXPECT_EQ(tray_shows(), vietnamese());
    // Nor tell the pages the older mode after the update's own event.
    EXPECT_EQ(language_events(), std::vector<std::string>{"true"});
}

// A framework may set the tray picture through the UI thread and wait for it.
// The UI thread meanwhile runs a settings update, which sets the tray itself
// while holding HOOK_STATE: it must not wait for the task's picture.
TEST_F(UiTasksTest, ASettingsUpdateDoesNotWaitForATaskSettingThePicture) {
    start_keyboard();
    connect_desktop();
    toggle_keyboard_language();  // English, task pending
    std::thread ui_thread;
    desktop.while_setting_tray_picture([&] {
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        ui_thread = std::thread([&] {
            update_keyboard_settings(default_settings());  // Vietnamese again
            done.set_value();
        });
        // A generous bound: the update does not wait at all when it is right.
        EXPECT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the settings update waited for the task's picture";
    });
    desktop.run_all_tasks();
    ui_thread.join();
    // The task's picture was set first, then the newer one from the update.
    EXPECT_EQ(tray_shows(), vietnamese());
}

using SettingsUpdateDisplayTest = KeyboardTest;

TEST_F(SettingsUpdateDisplayTest, ChangingTheInGameRuleShowsTheNewModeAtOnce) {
    HookState& state = start_keyboard();
    connect_desktop();
    enter_game();
    ASSERT_FALSE(effective_vietnamese_mode(state));

    QuillonSettings settings = default_settings();
    settings.disableInGames = false;
    settings.osdPosition = "bottom-right";
    update_keyboard_settings(settings);

    EXPECT_EQ(desktop.pending_tasks(), 0U);  // done on the calling thread
    EXPECT_EQ(desktop.tray_picture("main"), decode_tray_icon(vietnamese_tray_png()));
    EXPECT_EQ(desktop.window("osd")->position, (ScreenPoint{1660, 940}));
    EXPECT_EQ(desktop.events(), (std::vector<EmittedEvent>{{"language-toggled", "true"}, {"show-osd", "true"}}));
}

// Whatever sets the mode, the pages hear it, even with the display off.
TEST_F(SettingsUpdateDisplayTest, AChangedModeTellsThePagesWithTheDisplayOff) {
    start_keyboard();
    connect_desktop();
    QuillonSettings settings = default_settings();
    settings.enabled = false;
    settings.osdPosition = "disabled";
    update_keyboard_settings(settings);
    EXPECT_EQ(desktop.events(), (std::vector<EmittedEvent>{{"language-toggled", "false"}}));
}

TEST_F(SettingsUpdateDisplayTest, AnUnchangedModeSetsTheTrayWithoutTheDisplay) {
    start_keyboard();
    connect_desktop();
    update_keyboard_settings(default_settings());
    EXPECT_EQ(desktop.tray_picture("main"), decode_tray_icon(vietnamese_tray_png()));
    EXPECT_TRUE(desktop.events().empty());
    EXPECT_FALSE(desktop.window("osd")->visible);
}

TEST_F(SettingsUpdateDisplayTest, BeforeTheApplicationIsThereNothingIsShown) {
    QuillonSettings settings = default_settings();
    start_keyboard(settings);
    settings.enabled = false;
    update_keyboard_settings(settings);
    EXPECT_FALSE(state().vietnamese_mode);
    EXPECT_TRUE(desktop.calls().empty());
}

TEST_F(SettingsUpdateDisplayTest, TheApplicationHandleIsSetOnce) {
    StandinDesktopApp other;
    EXPECT_TRUE(set_app_handle(AppHandle{&desktop}));
    EXPECT_FALSE(set_app_handle(AppHandle{&other}));
    EXPECT_EQ(app_handle()->app, &desktop);
}

}  // namespace
}  // namespace quillon::testing
