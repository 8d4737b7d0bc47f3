// Keys held back behind the input method's own input: they are judged with
// the keyboard as the user left it when typing them (Caps Lock and Shift
// held back with them included), and no key stays down in an application
// after the user let it go, even when the release never reached the hook.
#include "support/keyboard_fixture.h"

#include "platform/input_codes.h"
#include "hook/hook_procs.h"

namespace quillon {
namespace {

QuillonSettings without_auto_english() {
    QuillonSettings settings = default_settings();
    settings.autoEnglish = false;
    return settings;
}

// Caps Lock pressed behind own input reaches the keyboard state only once it
// has been injected again; the keys typed after it still get it.
TEST_F(KeyboardSideTest, CapsLockHeldBackBehindOwnInputStillTurnsTheNextKeys) {
    struct Case {
        const char* before;      // typed with own input delivered at once
        const char* correction;  // its correction is held in flight
        const char* behind;      // typed after Caps Lock, behind the correction
        const char* shown;
    };
    const Case cases[] = {
        {"a", "a", "d", "âD"},
        {"vie", "e", "t", "viêT"},
        {"d", "d", "a", "đA"},
        {"o", "o", "c", "ôC"},
    };
    start(without_auto_english());
    for (const Case& c : cases) {
        desk.open_app(EDITOR_EXE);
        play(c.before);
        desk.hold_injected(true);
        play(c.correction);
        desk.tap(vk::capital);
        // Keys, not characters: the desk would add Shift to undo a Caps Lock it has.
        for (const char* key = c.behind; *key != '\0'; ++key) desk.tap(static_cast<std::uint16_t>(*key - 'a' + 'A'));
        desk.hold_injected(false);
        EXPECT_EQ(desk.foreground_text(), c.shown) << c.before << c.correction << "{Caps}" << c.behind;
        EXPECT_EQ(state().word.on_screen, c.shown) << c.before << c.correction << "{Caps}" << c.behind;
        desk.tap(vk::capital);
    }
    // The same keys with nothing in flight, for reference.
    desk.open_app(EDITOR_EXE);
    play("aa");
    desk.tap(vk::capital);
    desk.tap('D');
    desk.tap(vk::capital);
    EXPECT_EQ(type(" "), "âD ");
}

TEST_F(KeyboardSideTest, CapsLockPressedTwiceBehindOwnInputLeavesTheCaseAlone) {
    start(without_auto_english());
    play("a");
    desk.hold_injected(true);
    play("a");
    desk.tap(vk::capital);
    desk.tap(vk::capital);
    play("d");
    desk.hold_injected(false);
    EXPECT_EQ(desk.foreground_text(), "âd");
    EXPECT_EQ(state().word.on_screen, "âd");
}

// A Shift the hook saw go down and whose release never reached it is up as
// soon as the keyboard says so, or the keys typed behind own input would be
// judged with it.
TEST_F(KeyboardSideTest, ShiftReleasedUnseenNoLongerTurnsKeysBehindOwnInput) {
    start(without_auto_english());
    desk.key_down(vk::lshift);
    play("x");  // with Shift held: X
    desk.release_unseen(vk::lshift);
    play("i");
    desk.hold_injected(true);
    play("ee");
    play("t");
    desk.hold_injected(false);
    EXPECT_EQ(desk.foreground_text(), "Xiêt");
    EXPECT_EQ(state().word.on_screen, "Xiêt");
}

// The re-injected release of a held-back key may never arrive (the system
// dropped it). Once own input is no longer on its way, the keyboard state
// shows the key still down and the hook sends its release again.
TEST_F(KeyboardSideTest, HeldBackKeyWhoseInjectedReleaseWasLostIsReleasedAgain) {
    start(without_auto_english());
    for (const std::uint16_t key : {vk::escape, vk::del, vk::left, std::uint16_t{'T'}}) {
        desk.open_app(EDITOR_EXE);
        desk.hold_injected(true);
        play("aa");
        desk.key_down(key);  // held back
        desk.release_injected();
        EXPECT_TRUE(desk.key_is_down(key));
        desk.key_up(key);  // its release goes into flight
        desk.drop_injected();
        EXPECT_TRUE(desk.key_is_down(key)) << key;
        desk.hold_injected(false);
        desk.advance_ms(INJECTION_IN_FLIGHT_MS + 1);
        desk.tap(vk::lshift);
        EXPECT_FALSE(desk.key_is_down(key)) << key;
        EXPECT_TRUE(desk.keys_left_down().empty()) << key;
    }
}

// A held-back key released where the hook does not see it, after its press
// came back: the hook's record of it ends, so that its next press and
// release go through as usual.
TEST_F(KeyboardSideTest, HeldBackKeyReleasedUnseenLeavesNoRecord) {
    start(without_auto_english());
    desk.hold_injected(true);
    play("aa");
    desk.key_down(vk::escape);
    desk.hold_injected(false);
    desk.release_unseen(vk::escape);
    desk.tap(vk::lshift);
    EXPECT_FALSE(state().keys.deferred.contains(vk::escape));
    desk.tap(vk::escape);
    EXPECT_FALSE(desk.key_is_down(vk::escape));
    EXPECT_EQ(type("aa"), "ââ");
}

}  // namespace
}  // namespace quillon
