/*
 * Tests the hook's shared state and the entry points that reach it. The first group covers the
 * small parts: the KeySet of key codes, the RecentChars ring of 96 characters, modifier codes and
 * hotkey text parsing. The next group checks creation from settings and held modifiers, what
 * apply_settings and toggles reset, and the in-game rule that decides the effective mode. Through
 * the KeyboardTest fixture the last group checks the entry points: their answers before start, the
 * damaged flag set when a throw passes a held guard, recovery on update and toggle, and now_ms on
 * the fixture's clock.
 */
#include <array>
#include <stdexcept>

#include "support/keyboard_fixture.h"
#include "platform/input_codes.h"

namespace quillon::testing {
namespace {

// Only the two exact, case-sensitive texts choose another mode; "None", the empty string and a
// trailing space all fall back to CtrlShift.
TEST(HotkeyModeTest, OnlyTheExactTextsChooseCtrlSpaceAndAltShift) {
    const struct {
        const char* text;
        HotkeyMode mode;
    } cases[] = {
        {"Ctrl+Space", HotkeyMode::CtrlSpace}, {"Alt+Shift", HotkeyMode::AltShift},
        {"Ctrl+Shift", HotkeyMode::CtrlShift}, {"ctrl+space", HotkeyMode::CtrlShift},
        {"Alt+shift", HotkeyMode::CtrlShift},  {"None", HotkeyMode::CtrlShift},
        {"", HotkeyMode::CtrlShift},           {"Ctrl+Space ", HotkeyMode::CtrlShift},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hotkey_mode(c.text), c.mode) << '"' << c.text << '"';
}

TEST(KeySetTest, HoldsEachOfTheKeyCodes) {
    KeySet keys;
    // The chosen codes sit on both sides of 64 and 128 and at both ends of 0 to 255, and every
    // other code must stay absent.
    for (std::uint16_t vk : {0, 63, 64, 127, 128, 255}) keys.insert(vk);
    for (std::uint16_t vk = 0; vk < 256; ++vk) {
        const bool inserted = vk == 0 || vk == 63 || vk == 64 || vk == 127 || vk == 128 || vk == 255;
        EXPECT_EQ(keys.contains(vk), inserted) << vk;
    }
    // remove reports whether the code was there: true the first time, false the second.
    EXPECT_TRUE(keys.remove(64));
    EXPECT_FALSE(keys.remove(64));
    EXPECT_FALSE(keys.contains(64));
    EXPECT_TRUE(keys.contains(63));
}

TEST(ModifierKeyTest, ShiftCtrlAndAltOfEitherSideOnly) {
    for (std::uint16_t vk = 0; vk < 256; ++vk) {
        // Only 16, 17 and 18 and 160 to 165 count: the generic and the left and right Shift, Ctrl
        // and Alt codes.
        const bool modifier = vk == 16 || vk == 17 || vk == 18 || (vk >= 160 && vk <= 165);
        EXPECT_EQ(is_modifier_key(vk), modifier) << vk;
    }
}

TEST(RecentCharsTest, The97thCharacterDropsTheFirst) {
    RecentChars recent;
    // Pushing 1 to 97 into 96 slots drops the 1, so at(0) is the oldest remaining value, 2, and
    // at(95) the newest, 97.
    for (char32_t c = 1; c <= 97; ++c) recent.push(c);
    ASSERT_EQ(recent.size(), 96U);
    EXPECT_EQ(recent.at(0), 2U);
    EXPECT_EQ(recent.at(95), 97U);
    // Backspace takes the newest back, leaving characters 2 to 96.
    EXPECT_EQ(recent.pop_newest(), char32_t{97});
    std::u32string expected;
    for (char32_t c = 2; c <= 96; ++c) expected.push_back(c);
    std::array<char32_t, RECENT_CHARS_CAPACITY> buffer;
    EXPECT_EQ(recent.copy_to(buffer), expected);
}

TEST(RecentCharsTest, PopOnEmptyGivesNothing) {
    RecentChars recent;
    // Popping an empty ring gives std::nullopt instead of a character.
    EXPECT_EQ(recent.pop_newest(), std::nullopt);
    recent.push(U'a');
    recent.clear();
    EXPECT_TRUE(recent.empty());
}

using HookStateTest = KeyboardTest;

TEST_F(HookStateTest, CreationTakesModeHotkeyAndHeldModifiersFromItsInputs) {
    QuillonSettings settings = default_settings();
    settings.enabled = false;
    settings.hotkey.toggleLanguage = "Alt+Shift";
    // Disabled settings start in English and "Alt+Shift" selects its mode. The ctrl and alt flags
    // of ModifiersHeld become held modifiers, and a new state waits for a capital as if after a
    // space.
    const HookState state = HookState::create(settings, ModifiersHeld{.ctrl = true, .shift = false, .alt = true});
    EXPECT_FALSE(state.vietnamese_mode);
    EXPECT_EQ(state.hotkey_mode, HotkeyMode::AltShift);
    EXPECT_TRUE(state.modifiers.ctrl_down());
    EXPECT_FALSE(state.modifiers.shift_down());
    EXPECT_TRUE(state.modifiers.alt_down());
    EXPECT_TRUE(state.capitals.capitalize_next);
    EXPECT_EQ(state.word_context.last_terminator, U' ');
    EXPECT_EQ(state.engine.settings, settings);
}

// A state in the middle of typing, with every field away from its reset value.
void fill_word_and_flags(HookState& state) {
    // Every field is set away from its fresh value, so a test can tell exactly which fields a call
    // resets.
    state.word.raw_keys = "vieetj";
    state.word.engine_output = "việt";
    state.word.on_screen = "việt";
    state.word.on_screen_chars = 4;
    state.previous.text = "xin";
    state.previous.raw = "xin";
    state.previous.terminators_since = 2;
    state.word_context = {.last_terminator = U',',
                          .sentence_end = true,
                          .word_broken_by_backspace = true,
                          .word_rebuilt_by_backspace = true,
                          .prev_word_language = WORD_ENGLISH};
    state.capitals.capitalize_next = true;
    state.capitals.auto_capitalized = true;
    state.game_override = true;
    state.app_class = AppClass{.browser = true};
    state.last_foreground = 42;
    state.keys.swallowed.insert(65);
    state.modifiers.ctrl.set(PairKeysDown::LEFT, true);
    state.hotkey_hold.armed = true;
    state.recent_chars.push(U'x');
}

TEST_F(HookStateTest, ApplySettingsEmptiesTheWordAndForcesANewClassification) {
    HookState& state = start_keyboard();
    fill_word_and_flags(state);
    QuillonSettings settings = default_settings();
    settings.hotkey.toggleLanguage = "Ctrl+Space";
    settings.inputMethod = InputMethod::Vni;
    // apply_settings empties only the word under way and sets last_foreground to 0, which forces
    // the next key to classify the window again.
    apply_settings(state, settings);

    EXPECT_EQ(state.settings, settings);
    EXPECT_EQ(state.engine.settings, settings);
    EXPECT_EQ(state.hotkey_mode, HotkeyMode::CtrlSpace);
    EXPECT_EQ(state.last_foreground, 0U);
    EXPECT_EQ(state.word.raw_keys, "");
    EXPECT_EQ(state.word.engine_output, "");
    EXPECT_EQ(state.word.on_screen, "");
    EXPECT_EQ(state.word.on_screen_chars, 0U);
    // The previous word and the flags wait for the next key's classification.
    EXPECT_EQ(state.previous.text, "xin");
    EXPECT_EQ(state.previous.terminators_since, 2U);
    EXPECT_TRUE(state.game_override);
    EXPECT_TRUE(state.app_class.browser);
}

TEST_F(HookStateTest, SettingsFromACommandOverrideAHotkeyToggleOnlyWhenTheirEnabledDiffers) {
    HookState& state = start_keyboard();
    // After this toggle the stored settings say enabled is false, so the default copy below, which
    // says true, differs and switches Vietnamese back on.
    ASSERT_TRUE(toggle_keyboard_language() == false);  // Vietnamese to English
    EXPECT_FALSE(state.settings.enabled);

    QuillonSettings stored = default_settings();  // the command's copy still says enabled
    update_keyboard_settings(stored);
    EXPECT_TRUE(state.vietnamese_mode);

    toggle_keyboard_language();  // English again
    stored.enabled = false;      // the same as the copy: the toggled mode stays
    update_keyboard_settings(stored);
    EXPECT_FALSE(state.vietnamese_mode);
}

TEST_F(HookStateTest, InAGameTheHotkeyFlipsTheOverrideAndLeavesTheModeOn) {
    HookState& state = start_keyboard();
    enter_game();
    EXPECT_FALSE(effective_vietnamese_mode(state));

    // In the game the effective mode starts off. Each toggle flips only game_override and returns
    // the new effective mode, while vietnamese_mode and settings.enabled stay true.
    EXPECT_TRUE(toggle_mode(state).vietnamese);
    EXPECT_TRUE(state.vietnamese_mode);
    EXPECT_TRUE(state.game_override);
    EXPECT_TRUE(state.settings.enabled);

    EXPECT_FALSE(toggle_mode(state).vietnamese);
    EXPECT_TRUE(state.vietnamese_mode);
    EXPECT_FALSE(state.game_override);
    EXPECT_TRUE(state.settings.enabled);
}

TEST_F(HookStateTest, InAGameWithTheModeOffOneToggleSwitchesTheModeOnForGood) {
    QuillonSettings settings = default_settings();
    settings.enabled = false;
    HookState& state = start_keyboard(settings);
    enter_game();

    // With the mode off, one toggle turns on both the mode and settings.enabled and also sets the
    // override, so the effective mode is on inside the game and after it.
    EXPECT_TRUE(toggle_mode(state).vietnamese);
    EXPECT_TRUE(state.vietnamese_mode);
    EXPECT_TRUE(state.game_override);
    EXPECT_TRUE(state.settings.enabled);

    // Leaving the game clears the override; the mode stays on.
    state.game_override = false;
    state.app_class = AppClass{};
    EXPECT_TRUE(effective_vietnamese_mode(state));
}

TEST_F(HookStateTest, EffectiveModeFollowsTheInGameRule) {
    HookState& state = start_keyboard();
    const struct {
        bool mode, in_game, disable_in_games, override_on, effective;
    } cases[] = {
        {false, false, true, false, false}, {false, true, true, true, false}, {true, false, true, false, true},
        {true, true, false, false, true},   {true, true, true, false, false}, {true, true, true, true, true},
    };
    // Rows: the mode is effective unless it is off, or unless a game is running with
    // disableInGames set and no override. An override never turns on a mode that is off.
    for (const auto& c : cases) {
        state.vietnamese_mode = c.mode;
        state.app_class.in_game = c.in_game;
        state.settings.disableInGames = c.disable_in_games;
        state.game_override = c.override_on;
        EXPECT_EQ(effective_vietnamese_mode(state), c.effective)
            << c.mode << c.in_game << c.disable_in_games << c.override_on;
    }
}

TEST_F(HookStateTest, ToggleResetsTheWord) {
    HookState& state = start_keyboard();
    fill_word_and_flags(state);
    // A toggle drops both the word under way and the previous word.
    toggle_mode(state);
    EXPECT_EQ(state.word.raw_keys, "");
    EXPECT_EQ(state.previous.text, "");
}

TEST_F(HookStateTest, CurrentModeIsThePlainModeNotTheEffectiveOne) {
    start_keyboard();
    enter_game();
    EXPECT_FALSE(effective_vietnamese_mode(state()));
    // current_vietnamese_mode reports the stored mode even while the game rule keeps the effective
    // mode off.
    EXPECT_TRUE(current_vietnamese_mode());
    state().vietnamese_mode = false;
    EXPECT_FALSE(current_vietnamese_mode());
}

// What the rest of the program asks of the keyboard side rather than of its state.
TEST_F(HookStateTest, TheEffectiveModeAndTheHotkeyTextComeFromTheKeyboardSide) {
    // Before start both queries give std::nullopt. Afterwards they give the effective mode and the
    // hotkey text, and marking the state damaged makes the mode unknown again.
    EXPECT_EQ(effective_keyboard_mode(), std::nullopt);
    EXPECT_EQ(keyboard_toggle_language(), std::nullopt);

    QuillonSettings settings = default_settings();
    settings.hotkey.toggleLanguage = "Alt+Shift";
    start_keyboard(settings);
    EXPECT_EQ(effective_keyboard_mode(), true);
    enter_game();
    EXPECT_EQ(effective_keyboard_mode(), false);
    EXPECT_EQ(keyboard_toggle_language(), "Alt+Shift");

    scope.context().hook_state.damaged = true;
    EXPECT_EQ(effective_keyboard_mode(), std::nullopt);
}

TEST_F(HookStateTest, BeforeTheKeyboardSideStartsTheEntryPointsAnswerTrueAndChangeNothing) {
    connect_desktop();
    // Before start the toggle and the mode query answer true, the update creates no state and no
    // desktop call, and each call only logs a debug line.
    EXPECT_TRUE(toggle_keyboard_language());
    EXPECT_TRUE(current_vietnamese_mode());
    update_keyboard_settings(default_settings());
    EXPECT_FALSE(scope.context().hook_state.state.has_value());
    EXPECT_TRUE(desktop.calls().empty());
    EXPECT_EQ(take_debug_logs(),
              (std::vector<std::string>{"toggle_keyboard_language called", "update_keyboard_settings called"}));
}

TEST_F(HookStateTest, AFailureWhileHoldingTheLockMarksItDamaged) {
    start_keyboard();
    EXPECT_THROW(
        {
            HookStateGuard guard = lock_hook_state();
            throw std::runtime_error("fault inside the decision");
        },
        std::runtime_error);
    // A throw with the guard held leaves damaged set, and from then on current_vietnamese_mode
    // answers true whatever is stored.
    EXPECT_TRUE(scope.context().hook_state.damaged);
    // The plain mode is not read from a damaged state.
    state().vietnamese_mode = false;
    EXPECT_TRUE(current_vietnamese_mode());
}

TEST_F(HookStateTest, AGuardLeftNormallyLeavesTheLockUndamaged) {
    start_keyboard();
    try {
        HookStateGuard guard = lock_hook_state();
    } catch (...) {
    }
    EXPECT_FALSE(scope.context().hook_state.damaged);
}

// Mended: a damaged state used to make the command drop the saved settings.
TEST_F(HookStateTest, SettingsUpdateOnADamagedStateRecoversAndApplies) {
    // The update clears damaged before applying, so the new settings, English mode and Alt+Shift
    // all take effect.
    HookState& state = start_keyboard();
    fill_word_and_flags(state);
    scope.context().hook_state.damaged = true;

    QuillonSettings settings = default_settings();
    settings.enabled = false;
    settings.hotkey.toggleLanguage = "Alt+Shift";
    update_keyboard_settings(settings);

    EXPECT_FALSE(scope.context().hook_state.damaged);
    EXPECT_EQ(state.settings, settings);
    EXPECT_FALSE(state.vietnamese_mode);
    EXPECT_EQ(state.hotkey_mode, HotkeyMode::AltShift);
    // Recovered as the keyboard hook recovers: the previous word is gone too.
    EXPECT_EQ(state.previous.text, "");
}

// Mended: a damaged state used to make the command report a toggle it did not make.
TEST_F(HookStateTest, ToggleOnADamagedStateRecoversAndToggles) {
    HookState& state = start_keyboard();
    fill_word_and_flags(state);
    scope.context().hook_state.damaged = true;

    // The toggle recovers first and then switches Vietnamese to English. It returns the new mode,
    // false, and the previous word has been cleared.
    EXPECT_FALSE(toggle_keyboard_language());
    EXPECT_FALSE(scope.context().hook_state.damaged);
    EXPECT_FALSE(state.vietnamese_mode);
    EXPECT_EQ(state.previous.text, "");
}

TEST_F(HookStateTest, NowMsCountsWholeMillisecondsFromItsFirstCall) {
    // now_ms truncates: 999,999 ns is still 0 ms and one more nanosecond makes 1, and 250 more
    // milliseconds make 251.
    EXPECT_EQ(now_ms(), 0U);
    clock.advance_ns(999'999);
    EXPECT_EQ(now_ms(), 0U);
    clock.advance_ns(1);
    EXPECT_EQ(now_ms(), 1U);
    clock.advance_ms(250);
    EXPECT_EQ(now_ms(), 251U);
}

TEST_F(HookStateTest, EachTestContextStartsItsOwnClockOrigin) {
    clock.advance_ms(5000);
    // Time that passes before the first call is not counted, because that first call sets the
    // origin.
    EXPECT_EQ(now_ms(), 0U);
}

}  // namespace
}  // namespace quillon::testing
