// The language hotkeys and mouse clicks, typed through the stand-in desktop.
#include "support/keyboard_fixture.h"

#include "platform/input_codes.h"

namespace quillon {
namespace {

// Starts from the default settings and changes only the language-toggle hotkey, so each
// parameterised case differs from the defaults in that one field.
QuillonSettings with_hotkey(std::string hotkey) {
    QuillonSettings settings = default_settings();
    settings.hotkey.toggleLanguage = std::move(hotkey);
    return settings;
}

// One hotkey under test: name labels the instantiated test, setting is the text put in the
// settings, toggle is the script that should switch languages, and other holds combinations that
// must leave the language alone.
struct HotkeyCase {
    const char* name;
    const char* setting;
    const char* toggle;
    const char* other;
};

class HotkeyTest : public KeyboardSideTest, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(HotkeyTest, TogglesTheLanguageBackAndForth) {
    const HotkeyCase& hotkey = GetParam();
    start(with_hotkey(hotkey.setting));
    const std::string toggle = hotkey.toggle;
    // Starting in Vietnamese, the first "vieetj" becomes "việt". The toggle switches to English,
    // so the second stays raw. The second toggle switches back, so the third becomes "việt" again.
    EXPECT_EQ(type("vieetj " + toggle + "vieetj " + toggle + "vieetj"), "việt vieetj việt");
    // The other combinations do nothing.
    EXPECT_EQ(type(std::string(" ") + hotkey.other + "vieetj"), "việt vieetj việt việt");
}

// Typed while own input is still on its way, the hotkey's keys wait in line
// with the others and it toggles as it does otherwise.
TEST_P(HotkeyTest, TogglesWhenTypedBehindOwnInput) {
    const HotkeyCase& hotkey = GetParam();
    start(with_hotkey(hotkey.setting));
    desk.hold_injected(true);
    // The first "aa" sends a correction that is held in flight. The toggle keys and the second
    // "aa" wait in line behind it, so the result is "âaa": the second "aa" is typed in English.
    play(std::string("aa") + hotkey.toggle + "aa");
    desk.hold_injected(false);
    EXPECT_EQ(desk.foreground_text(), "âaa");
    EXPECT_FALSE(state().vietnamese_mode);
}

// The last case expects the setting "None" to still toggle on Ctrl+Shift. The lambda names each
// instance after its name field.
INSTANTIATE_TEST_SUITE_P(EachHotkey, HotkeyTest,
                         ::testing::Values(HotkeyCase{"CtrlShift", "Ctrl+Shift", "{Ctrl+Shift}", "{Alt+Shift}"},
                                           HotkeyCase{"AltShift", "Alt+Shift", "{Alt+Shift}", "{Ctrl+Shift}"},
                                           HotkeyCase{"CtrlSpace", "Ctrl+Space", "{Ctrl+Space}",
                                                      "{Alt+Shift}{Ctrl+Shift}"},
                                           HotkeyCase{"NoneActsAsCtrlShift", "None", "{Ctrl+Shift}", "{Alt+Shift}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardSideTest, CtrlSpaceSwallowsBothSpaceEvents) {
    start(with_hotkey("Ctrl+Space"));
    desk.key_down(vk::lcontrol);
    // With Ctrl+Space as the hotkey, Space's key-down never reaches the application, and neither
    // does its key-up.
    desk.key_down(vk::space);
    EXPECT_FALSE(desk.key_is_down(vk::space));
    desk.key_up(vk::space);
    desk.key_up(vk::lcontrol);
    EXPECT_EQ(desk.foreground_text(), "");
    EXPECT_FALSE(state().vietnamese_mode);
}

// A key tapped while Ctrl and Shift are both down cancels that toggle. A clean Ctrl+Shift
// afterwards still switches to English.
TEST_F(KeyboardSideTest, KeyBetweenCtrlAndShiftCancelsTheToggle) {
    start();
    desk.key_down(vk::lcontrol);
    desk.key_down(vk::lshift);
    desk.tap('A');
    desk.key_up(vk::lshift);
    desk.key_up(vk::lcontrol);
    EXPECT_TRUE(state().vietnamese_mode);
    EXPECT_EQ(type("{Ctrl+Shift}"), "");
    EXPECT_FALSE(state().vietnamese_mode);
}

TEST_F(KeyboardSideTest, ClickBetweenCtrlAndShiftCancelsTheToggle) {
    start();
    desk.key_down(vk::lcontrol);
    desk.key_down(vk::lshift);
    desk.click();
    desk.key_up(vk::lshift);
    desk.key_up(vk::lcontrol);
    EXPECT_TRUE(state().vietnamese_mode);
}

// Shift pressed here and released in an application that gets every key
// untouched is up all the same: Ctrl alone afterwards is no Ctrl+Shift.
TEST_F(KeyboardSideTest, ModifierReleasedInAPassThroughApplicationIsUp) {
    // The hook still records Shift as up even though the release happened while the pass-through
    // application had focus.
    const auto [editor, excluded] = start_with_excluded_app();
    desk.key_down(vk::lshift);
    desk.focus(excluded);
    desk.key_up(vk::lshift);
    desk.focus(editor);
    desk.key_down(vk::lcontrol);
    desk.key_up(vk::lcontrol);
    EXPECT_TRUE(state().vietnamese_mode);
    EXPECT_FALSE(state().modifiers.shift_down());
    // The editor itself never got the release.
    desk.tap(vk::lshift);
}

TEST_F(KeyboardSideTest, ClickWithNoModifierHeldLeavesTheNextHotkeyWorking) {
    // After a click, Ctrl+Shift toggles to English. Alt+Shift then does nothing under the default
    // hotkey, and Ctrl+Shift switches back.
    start();
    EXPECT_EQ(type("{Click}{Ctrl+Shift}"), "");
    EXPECT_FALSE(state().vietnamese_mode);
    EXPECT_EQ(type("{Click}{Alt+Shift}{Ctrl+Shift}"), "");
    EXPECT_TRUE(state().vietnamese_mode);
}

TEST_F(KeyboardSideTest, ClickEndsTheWordAndForgetsThePreviousOne) {
    start();
    // The click ends "vie", so "ej" starts a new word and becomes "ẹ". In the second script, the
    // click forgets "chào", so after the backspace removes the space, "s" is plain text.
    EXPECT_EQ(type("vie{Click}ej"), "vieẹ");
    EXPECT_EQ(type(" chaof{Click} {BS}s"), "vieẹ chàos");
}

TEST_F(KeyboardSideTest, RightAndMiddleButtonsEndTheWordToo) {
    start();
    // Each button press splits the typing, so "vie", "e" and "j" never combine, and the result
    // stays "vieej".
    play("vie");
    desk.click(hook_msg::right_button_down);
    play("e");
    desk.click(hook_msg::middle_button_down);
    EXPECT_EQ(type("j"), "vieej");
}

}  // namespace
}  // namespace quillon
