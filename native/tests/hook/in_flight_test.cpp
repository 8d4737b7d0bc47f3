// The input method's own input on its way: keys held back behind it and
// injected again in order, the 250 ms rule, refused and partial sends, and
// keys that must never stay down in an application.
#include "support/keyboard_fixture.h"

#include "platform/input_codes.h"
#include "app/debug_log.h"
#include "hook/hook_procs.h"
#include "hook/synthetic_input.h"

namespace quillon {
namespace {

bool is_single_key_record(const std::vector<KeyInputRecord>& batch, std::uint16_t vk, bool up) {
    return batch.size() == 1 && batch[0].vk == vk && batch[0].extra_info == INJECTED_TAG &&
           ((batch[0].flags & input_flag::key_up) != 0) == up;
}

TEST_F(KeyboardSideTest, OwnInputComesBackAndIsCountedOff) {
    start();
    EXPECT_EQ(type("vieetj "), "việt ");
    EXPECT_EQ(in_flight(), 0u);
}

TEST_F(KeyboardSideTest, KeysTypedBehindOwnInputAreInjectedAgainInOrder) {
    start();
    desk.hold_injected(true);
    play("viee");
    EXPECT_EQ(in_flight(), 4u);
    play("tj xin");
    // Nothing overtook the corrections still on their way.
    EXPECT_EQ(desk.foreground_text(), "vie");
    desk.hold_injected(false);
    EXPECT_EQ(desk.foreground_text(), "việt xin");
    EXPECT_EQ(in_flight(), 0u);
}

// Shift, Ctrl and Alt typed behind own input wait in line with the other
// keys: the application gets everything in the order it was typed, and a
// letter injected again gets the Shift it was typed with. The text comes out
// as it does when typed with nothing on its way.
TEST_F(KeyboardSideTest, ModifiersTypedBehindOwnInputKeepTheirPlaceInLine) {
    start();
    for (const char* script : {"aaN", "aa(", "aa DD", "aa Ddd", "vieetJ", "Nguyeenx Vaan Aan"}) {
        desk.open_app(EDITOR_EXE);
        play(script);
        const std::string unhurried = desk.foreground_text();
        desk.open_app(EDITOR_EXE);
        desk.hold_injected(true);
        play(script);
        desk.hold_injected(false);
        EXPECT_EQ(desk.foreground_text(), unhurried) << script;
    }
}

// Ctrl or Alt pressed before the backspaces of a correction have arrived
// must not reach the application ahead of them (Ctrl+Backspace deletes a
// whole word, Alt+Backspace undoes).
TEST_F(KeyboardSideTest, CtrlOrAltPressedBehindACorrectionComesAfterIt) {
    start();
    for (const std::uint16_t modifier : {vk::lcontrol, vk::rcontrol, vk::lmenu, vk::rmenu}) {
        desk.open_app(EDITOR_EXE);
        play("a");
        desk.hold_injected(true);
        play("a");
        desk.key_down(modifier);
        desk.hold_injected(false);
        EXPECT_TRUE(desk.key_is_down(modifier));
        desk.key_up(modifier);
        EXPECT_EQ(desk.foreground_text(), "â") << modifier;
    }
}

TEST_F(KeyboardSideTest, KeyWithin250MsOfTheLastSendIsHeldBack) {
    start();
    desk.hold_injected(true);
    play("viee");
    desk.drop_injected();
    desk.advance_ms(250);
    desk.key_down('T');
    EXPECT_TRUE(is_single_key_record(desk.sent_batches().back(), 'T', false));
    EXPECT_FALSE(desk.key_is_down('T'));
    desk.key_up('T');
    EXPECT_TRUE(is_single_key_record(desk.sent_batches().back(), 'T', true));
    desk.release_injected();
    EXPECT_EQ(desk.foreground_text(), "viet");
}

TEST_F(KeyboardSideTest, After251MsOwnInputThatNeverCameBackIsWrittenOff) {
    start();
    desk.hold_injected(true);
    play("viee");
    desk.drop_injected();
    const auto sends = desk.sent_batches().size();
    desk.advance_ms(251);
    desk.tap('T');
    EXPECT_EQ(desk.sent_batches().size(), sends);
    EXPECT_EQ(in_flight(), 0u);
    EXPECT_EQ(desk.foreground_text(), "viet");
}

// Stuck keys: the key-up reaches the application whenever a key-down of the
// same hold did.
TEST_F(KeyboardSideTest, AutoRepeatAfterASwallowedPressReleasesTheKey) {
    QuillonSettings settings = default_settings();
    settings.hotkey.toggleLanguage = "Ctrl+Space";
    start(settings);
    desk.key_down(vk::lcontrol);
    desk.key_down(vk::space);  // toggles, swallowed
    desk.key_down(vk::space);  // auto-repeat with Ctrl still held: passes
    EXPECT_TRUE(desk.key_is_down(vk::space));
    desk.key_up(vk::space);
    desk.key_up(vk::lcontrol);
    EXPECT_FALSE(desk.key_is_down(vk::space));
}

TEST_F(KeyboardSideTest, ReinjectedPressFollowedBySwallowedRepeatReleasesTheKey) {
    start();
    desk.hold_injected(true);
    play("aa ");
    desk.key_down('A');  // held back and injected again
    desk.key_down('A');  // auto-repeat: "aa" becomes â, swallowed
    desk.key_up('A');
    desk.hold_injected(false);
    EXPECT_EQ(desk.foreground_text(), "aa â");
    EXPECT_FALSE(desk.key_is_down('A'));
}

TEST_F(KeyboardSideTest, KeyReleasedInAPassThroughApplicationLeavesNoRecord) {
    const auto [editor, excluded] = start_with_excluded_app();
    play("a");
    desk.key_down('A');  // â: swallowed
    desk.focus(excluded);
    desk.key_up('A');  // passes untouched there
    desk.focus(editor);
    desk.key_down('A');  // a new word: passes
    desk.key_up('A');
    EXPECT_EQ(desk.field_text(editor), "âa");
    EXPECT_FALSE(desk.key_is_down('A'));
}

// The press went back into the stream behind the correction; its release,
// though it comes in an application that gets every key untouched, must not
// overtake it there.
TEST_F(KeyboardSideTest, HeldBackKeyReleasedInAPassThroughApplicationIsReleasedAfterItsPress) {
    const auto [editor, excluded] = start_with_excluded_app();
    desk.hold_injected(true);
    play("aa");
    desk.key_down('T');  // held back behind the correction
    desk.focus(excluded);
    desk.key_up('T');
    desk.hold_injected(false);
    EXPECT_FALSE(desk.key_is_down('T'));
    EXPECT_FALSE(state().keys.deferred.contains('T'));
}

// Refused sends: the key itself reaches the application and the word is
// forgotten, so that the hook's copy never disagrees with the screen.
TEST_F(KeyboardSideTest, RefusedCorrectionPassesTheKeyAndForgetsTheWord) {
    start();
    desk.block_input(true);
    EXPECT_EQ(type("viee"), "viee");
    EXPECT_TRUE(state().word.raw_keys.empty());
    EXPECT_EQ(type("tj"), "vieetj");
    EXPECT_EQ(in_flight(), 0u);
    desk.block_input(false);
    EXPECT_EQ(type(" aa"), "vieetj â");
}

TEST_F(KeyboardSideTest, RefusedCalculationTypesTheEqualsSignAndForgetsTheResult) {
    start();
    play("2+3");
    desk.block_input(true);
    EXPECT_EQ(type("="), "2+3=");
    desk.block_input(false);
    // The ring reads like the screen again: "=" ends it, so nothing is computed.
    EXPECT_EQ(type("+1="), "2+3=+1=");
}

TEST_F(KeyboardSideTest, PartlyInsertedCorrectionForgetsTheWord) {
    start();
    play("a");
    desk.limit_next_send(2);  // the backspace only
    play("a");
    EXPECT_EQ(desk.foreground_text(), "");
    EXPECT_TRUE(state().word.raw_keys.empty());
    EXPECT_EQ(in_flight(), 0u);
    EXPECT_EQ(type("s"), "s");
}

TEST_F(KeyboardSideTest, KeyArrivingDuringASendPassesUnrecorded) {
    start();
    play("a");
    desk.press_during_next_send('X');
    play("a");
    EXPECT_TRUE(desk.key_is_down('X'));
    EXPECT_FALSE(state().keys.passed.contains('X'));
    EXPECT_FALSE(state().keys.swallowed.contains('X'));
    desk.key_up('X');
}

TEST_F(KeyboardSideTest, FaultInADecisionPassesTheKeyAndResetsTheNextWord) {
    start();
    play("vie");
    desk.throw_in_translation(true);
    desk.key_down('E');
    EXPECT_TRUE(context().hook_state.damaged);
    EXPECT_TRUE(desk.key_is_down('E'));
    desk.throw_in_translation(false);
    // The next event finds the mark, forgets the word and clears it.
    desk.key_up('E');
    EXPECT_EQ(type("j"), "vieej");
    EXPECT_FALSE(context().hook_state.damaged);
}

// A fault while sending, after the decision: the key reaches the application
// (its key-up follows it), nothing stays counted or marked as sending, and the
// next event starts from a forgotten word.
TEST_F(KeyboardSideTest, FaultWhileSendingACorrectionPassesTheKeyAndTypingGoesOn) {
    start();
    play("vie");
    desk.throw_in_send(true);
    desk.key_down('E');
    desk.throw_in_send(false);
    EXPECT_TRUE(desk.key_is_down('E'));
    EXPECT_FALSE(context().sending_input.load());
    EXPECT_EQ(in_flight(), 0u);
    EXPECT_TRUE(context().hook_state.damaged);
    desk.key_up('E');
    EXPECT_FALSE(desk.key_is_down('E'));
    EXPECT_EQ(type("j aa"), "vieej â");
}

TEST_F(KeyboardSideTest, FaultWhileInjectingAHeldBackKeyPassesItAndItsKeyUp) {
    start();
    desk.hold_injected(true);
    play("aa");
    desk.throw_in_send(true);
    desk.key_down('B');
    desk.throw_in_send(false);
    EXPECT_TRUE(desk.key_is_down('B'));
    EXPECT_TRUE(context().hook_state.damaged);
    EXPECT_FALSE(context().sending_input.load());
    desk.key_up('B');
    EXPECT_FALSE(desk.key_is_down('B'));
    desk.hold_injected(false);
}

TEST_F(KeyboardSideTest, OwnEventIsCountedOffEvenWithANegativeCode) {
    start();
    context().injected_in_flight = 1;
    KeyHookEvent own;
    own.extra_info = INJECTED_TAG;
    keyboard_hook_proc(-1, hook_msg::key_down, own);
    EXPECT_EQ(in_flight(), 0u);
    keyboard_hook_proc(-1, hook_msg::key_up, own);
    EXPECT_EQ(in_flight(), 0u);
}

TEST_F(KeyboardSideTest, WithoutAMouseHookTypingStillWorks) {
    desk.fail_hook_install(false, true);
    start();
    EXPECT_EQ(type("vie{Click}ej"), "việ");
    const auto lines = take_debug_logs();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Failed to install mouse hook"), lines.end());
}

TEST_F(KeyboardSideTest, WithoutAKeyboardHookNothingIsInstalled) {
    desk.fail_hook_install(true, false);
    context_for_failed_start();
    EXPECT_FALSE(desk.keyboard_hooked());
    EXPECT_FALSE(desk.mouse_hooked());
    const auto lines = take_debug_logs();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SetWindowsHookExW failed inside hook thread!"), lines.end());
}

TEST_F(KeyboardSideTest, SecondInstallOnlyAppliesTheSettings) {
    start();
    QuillonSettings english = default_settings();
    english.enabled = false;
    install_hook(english);
    const auto lines = take_debug_logs();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Hook already installed"), lines.end());
    EXPECT_EQ(type("vieetj"), "vieetj");
}

}  // namespace
}  // namespace quillon
