// How the keyboard side treats each kind of foreground application: editors,
// browsers, terminals, games (by name, by folder, by the system's list, in
// full screen) with and without the in-game override, excluded applications,
// virtual-machine hosts and processes it cannot open.
#include "support/keyboard_fixture.h"

#include "platform/input_codes.h"
#include "hook/foreground.h"
#include "hook/synthetic_input.h"
#include "support/eventually.h"

namespace quillon {
namespace {

QuillonSettings excluding(std::string app) {
    QuillonSettings settings = default_settings();
    settings.excludedApps = {std::move(app)};
    return settings;
}

TEST_F(KeyboardSideTest, EachWindowKeepsItsOwnText) {
    start();
    const WindowHandle first = desk.foreground();
    play("vieetj na");
    const WindowHandle second = desk.open_app(EDITOR_EXE);
    // The change of window ended the word: "m" starts a new one.
    play("mf tooi");
    desk.focus(first);
    play("m");
    EXPECT_EQ(desk.field_text(first), "việt nam");
    EXPECT_EQ(desk.field_text(second), "mf tôi");
}

TEST_F(KeyboardSideTest, BrowserGetsAPreCharacterBeforeBackspaces) {
    start(default_settings(), BROWSER_EXE);
    EXPECT_EQ(type("vieetj"), "việt");
    bool saw_pre_character = false;
    for (const auto& batch : desk.sent_batches()) {
        if (!batch.empty() && batch.front().scan == BROWSER_PRE_CHARACTER &&
            (batch.front().flags & input_flag::unicode)) {
            saw_pre_character = true;
            // One extra backspace takes the pre-character away again.
            EXPECT_EQ(batch[2].vk, vk::back);
        }
    }
    EXPECT_TRUE(saw_pre_character);
}

TEST_F(KeyboardSideTest, GameTypesRawKeysUnlessTheOverrideIsOn) {
    start(default_settings(), GAME_EXE);
    EXPECT_EQ(type("vieetj "), "vieetj ");
    EXPECT_TRUE(desk.sent_batches().empty());
    EXPECT_EQ(type("{Ctrl+Shift}vieetj "), "vieetj việt ");
    EXPECT_TRUE(state().game_override);
    EXPECT_TRUE(state().vietnamese_mode);
    // A change of window clears the override: back in a game, raw keys again.
    desk.open_app(GAME_EXE);
    EXPECT_EQ(type("vieetj"), "vieetj");
    EXPECT_FALSE(state().game_override);
}

TEST_F(KeyboardSideTest, GameTypesVietnameseWhenNotDisabledInGames) {
    QuillonSettings settings = default_settings();
    settings.disableInGames = false;
    start(settings, GAME_EXE);
    EXPECT_EQ(type("vieetj"), "việt");
}

TEST_F(KeyboardSideTest, GameOverrideSwitchesTheModeOnWhenItWasOff) {
    QuillonSettings settings = default_settings();
    settings.enabled = false;
    start(settings, GAME_EXE);
    EXPECT_EQ(type("{Ctrl+Shift}vieetj"), "việt");
    desk.open_app(EDITOR_EXE);
    // The mode stays on after the game.
    EXPECT_EQ(type("vieetj"), "việt");
}

struct GameCase {
    const char* name;
    std::string_view exe;
};

class GameKindTest : public KeyboardSideTest, public ::testing::WithParamInterface<GameCase> {};

TEST_P(GameKindTest, TypesRawKeys) {
    start(default_settings(), GetParam().exe);
    EXPECT_EQ(type("vieetj"), "vieetj");
    EXPECT_TRUE(state().app_class.in_game);
}

INSTANTIATE_TEST_SUITE_P(Games, GameKindTest,
                         ::testing::Values(GameCase{"ByName", GAME_EXE}, GameCase{"ByFolder", FOLDER_GAME_EXE},
                                           GameCase{"ShippingBuild", "C:\\Program Files\\Ace\\Ace-Win64-Shipping.exe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key waits for the system's list of games on no change of window: the
// list is read at the start and then by the refresher, never by the hook.
class SystemGameListTest : public KeyboardSideTest {};

TEST_F(SystemGameListTest, HookUsesTheListReadAtTheStartAndReadsNothing) {
    register_game(u"0a1b", u"C:\\Tools\\Quest\\Launcher.exe");
    start(default_settings(), "C:\\Tools\\Quest\\Launcher.exe");
    EXPECT_EQ(desk.registry().open_calls(), 1u);
    EXPECT_EQ(type("vieetj"), "vieetj");
    // More than five minutes later, with no refresher to read it again, the
    // hook still only looks the old list up.
    stop_game_list_refresher(context());
    desk.advance_ms(GAME_CONFIG_REFRESH_MS * 2);
    desk.open_app(EDITOR_EXE);
    EXPECT_EQ(type("vieetj"), "việt");
    desk.open_app("C:\\Tools\\Quest\\Launcher.exe");
    EXPECT_EQ(type("vieetj"), "vieetj");
    EXPECT_EQ(desk.registry().open_calls(), 1u);
    EXPECT_EQ(desk.registry().open_key_count(), 0u);
}

TEST_F(SystemGameListTest, RefresherReadsTheListAgainAfterFiveMinutes) {
    start();
    register_game(u"0a1b", u"C:\\Tools\\Quest\\Launcher.exe");
    // The read at the start ended at 0, which is stamped 1.
    desk.advance_ms(GAME_CONFIG_REFRESH_MS + 2);
    check_game_list_now(context());
    ASSERT_TRUE(testing::eventually(
        [&] { return in_system_game_list(context().game_config_cache, "c:\\tools\\quest\\launcher.exe"); }));
    desk.open_app("C:\\Tools\\Quest\\Launcher.exe");
    EXPECT_EQ(type("vieetj"), "vieetj");
    EXPECT_EQ(desk.registry().open_calls(), 2u);
}

TEST_F(KeyboardSideTest, FullScreenProgramCountsAsAGame) {
    start(default_settings(), "");
    desk.set_notification_state(NOTIFICATION_STATE_D3D_FULL_SCREEN);
    desk.open_app(EDITOR_EXE);
    EXPECT_EQ(type("vieetj"), "vieetj");
    desk.set_notification_state(NOTIFICATION_STATE_ACCEPTS_NOTIFICATIONS);
    desk.open_app(EDITOR_EXE);
    EXPECT_EQ(type("vieetj"), "việt");
}

struct PassThroughCase {
    const char* name;
    std::string_view exe;
};

class PassThroughTest : public KeyboardSideTest, public ::testing::WithParamInterface<PassThroughCase> {};

// Neither the hotkey nor the calculator works there, and the ring of recent
// characters is not fed.
TEST_P(PassThroughTest, EveryKeyPassesUntouched) {
    start(excluding("KeePass.EXE"), GetParam().exe);
    EXPECT_EQ(type("vieetj {Ctrl+Shift}1+2= {Ctrl+Space}aa"), "vieetj 1+2= aa");
    EXPECT_TRUE(desk.sent_batches().empty());
    EXPECT_TRUE(state().vietnamese_mode);
    EXPECT_TRUE(state().recent_chars.empty());
}

INSTANTIATE_TEST_SUITE_P(Applications, PassThroughTest,
                         ::testing::Values(PassThroughCase{"Excluded", EXCLUDED_EXE},
                                           PassThroughCase{"VirtualMachineHost", VM_HOST_EXE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardSideTest, ExcludedEntryMustMatchTheWholeName) {
    start(excluding("keepass"), EXCLUDED_EXE);
    EXPECT_EQ(type("vieetj"), "việt");
}

TEST_F(KeyboardSideTest, ProcessThatCannotBeOpenedIsAnOrdinaryApplication) {
    start(default_settings(), ELEVATED_EXE);
    EXPECT_EQ(type("vieetj"), "việt");
    EXPECT_EQ(state().app_class, AppClass{});
}

TEST_F(KeyboardSideTest, NoForegroundWindowStillTypes) {
    start(default_settings(), "");
    play("vieetj");
    EXPECT_TRUE(desk.sent_batches().size() > 0);
}

}  // namespace
}  // namespace quillon
