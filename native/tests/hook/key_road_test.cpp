// Single steps of a key's road through the hook: the ring of recent
// characters, modifiers the hook did not see released, auto-repeat.
#include "support/keyboard_fixture.h"

#include "platform/input_codes.h"

namespace quillon {
namespace {

TEST_F(KeyboardSideTest, BackspaceRemovesTheNewestRecentCharacterInEnglishMode) {
    QuillonSettings settings = default_settings();
    settings.enabled = false;
    start(settings);
    EXPECT_EQ(type("1+2{BS}3="), "1+3=4");
}

TEST_F(KeyboardSideTest, CtrlReleasedUnseenIsCorrectedByTheNextRealKey) {
    start();
    desk.key_down(vk::lcontrol);
    desk.release_unseen(vk::lcontrol);
    EXPECT_EQ(type("vieetj"), "việt");
}

// With both keys of a pair held, releasing one leaves the modifier down: the
// shortcuts typed with the other stay shortcuts.
TEST_F(KeyboardSideTest, ReleasingOneOfTwoHeldCtrlOrAltKeysKeepsTheModifierDown) {
    start();
    for (const auto& [kept, released] : {std::pair{vk::lcontrol, vk::rcontrol}, std::pair{vk::rcontrol, vk::lcontrol},
                                         std::pair{vk::lmenu, vk::rmenu}, std::pair{vk::rmenu, vk::lmenu}}) {
        desk.key_down(kept);
        desk.key_down(released);
        desk.key_up(released);
        desk.tap('A');
        desk.tap('A');
        desk.key_up(kept);
        EXPECT_EQ(desk.foreground_text(), "") << kept;
    }
}

TEST_F(KeyboardSideTest, RepeatThatChangesTheWordIsSwallowedButTheKeyUpPasses) {
    start();
    desk.key_down('A');  // passes
    desk.key_down('A');  // auto-repeat: "aa" becomes â
    EXPECT_EQ(desk.foreground_text(), "â");
    desk.key_up('A');
    EXPECT_FALSE(desk.key_is_down('A'));
}

TEST_F(KeyboardSideTest, PassThroughApplicationFeedsNoRecentCharacters) {
    QuillonSettings settings = default_settings();
    settings.excludedApps = {std::string(EXCLUDED_EXE)};
    start(settings, EXCLUDED_EXE);
    play("1+2");
    desk.open_app(EDITOR_EXE);
    EXPECT_EQ(type("="), "=");
}

}  // namespace
}  // namespace quillon
