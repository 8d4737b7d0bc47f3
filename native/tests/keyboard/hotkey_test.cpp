/*
 * Drives the language hotkey through scripted key sequences and counts how often the effective
 * mode changes. play reads the step string, updates modifier tracking before each hotkey_key_down
 * or hotkey_key_up call, and announces each result. It also records the key-downs for which
 * hotkey_key_down returned effects. The table covers Ctrl+Shift, Alt+Shift and Ctrl+Space,
 * interruption by other keys and clicks, and left and right variants. The other tests check the
 * hold flags, the game override and when a UI task is queued.
 */
#include <map>
#include <sstream>

#include "support/keyboard_fixture.h"
#include "platform/input_codes.h"
#include "hook/hook_procs.h"
#include "keyboard/hotkey.h"
#include "app/ui_tasks.h"

namespace quillon::testing {
namespace {

// Steps of a key sequence, played as the hook plays them (the toggles it
// makes are announced), space-separated: "+K" presses key K, "-K" releases
// it, "click" is a mouse button press. Keys: Ctrl, LCtrl, RCtrl, Shift,
// LShift, RShift, Alt, LAlt, RAlt, Space, A.
std::uint16_t key_code(const std::string& name) {
    // Generic and left or right codes are kept apart so one step can press either side of a
    // modifier. at() throws on an unknown name, so a mistyped step fails the test.
    static const std::map<std::string, std::uint16_t> codes = {
        {"Ctrl", vk::control},
        {"LCtrl", vk::lcontrol},
        {"RCtrl", vk::rcontrol},
        {"Shift", vk::shift},
        {"LShift", vk::lshift},
        {"RShift", vk::rshift},
        {"Alt", vk::menu},
        {"LAlt", vk::lmenu},
        {"RAlt", vk::rmenu},
        {"Space", vk::space},
        {"A", 0x41},
    };
    return codes.at(name);
}

struct Outcome {
    int toggles = 0;
    // The key-downs that the Ctrl+Space toggle swallowed, in order.
    std::vector<std::string> swallowed;
};

Outcome play(HookState& state, const std::string& steps) {
    Outcome outcome;
    std::istringstream words(steps);
    std::string step;
    while (words >> step) {
        // The mode is compared before and after each step, so a toggle is counted whether it comes
        // on a key-down or on a key-up.
        const bool mode_before = effective_vietnamese_mode(state);
        if (step == "click") {
            mouse_button_pressed(state);
        } else if (step[0] == '+') {
            const std::uint16_t vk = key_code(step.substr(1));
            // Tracking is updated first, so the hotkey check sees the press or release that was
            // just made.
            track_modifiers(state, vk, true);
            if (std::optional<ModeEffects> toggled = hotkey_key_down(state, vk)) {
                outcome.swallowed.push_back(step);
                announce(*toggled);
            }
        } else {
            const std::uint16_t vk = key_code(step.substr(1));
            track_modifiers(state, vk, false);
            announce(hotkey_key_up(state, vk));
        }
        if (effective_vietnamese_mode(state) != mode_before) ++outcome.toggles;
    }
    return outcome;
}

struct HotkeyCase {
    const char* hotkey;
    const char* steps;
    int toggles;
    std::vector<std::string> swallowed;
};

using HotkeyTest = KeyboardTest;

TEST_F(HotkeyTest, TogglesOncePerCleanHoldOfItsKeys) {
    // Ctrl+Shift and Alt+Shift fire once per hold, on the first release after both keys are down.
    // A non-modifier key or a click while a modifier is held cancels the hold, and "None" behaves
    // like Ctrl+Shift.
    const HotkeyCase cases[] = {
        // Ctrl+Shift: on the release of the first key of the pair.
        {"Ctrl+Shift", "+Ctrl +Shift -Shift", 1, {}},
        {"Ctrl+Shift", "+Ctrl +Shift -Shift -Ctrl", 1, {}},
        {"Ctrl+Shift", "+Shift +Ctrl -Ctrl -Shift", 1, {}},
        {"Ctrl+Shift", "+Ctrl +Shift", 0, {}},
        {"Ctrl+Shift", "+Ctrl +Shift -Shift +Shift -Shift -Ctrl", 1, {}},
        {"Ctrl+Shift", "+Ctrl +Shift +A -A -Shift -Ctrl", 0, {}},
        {"Ctrl+Shift", "+Ctrl +Shift +A -A -Shift -Ctrl +Ctrl +Shift -Shift -Ctrl", 1, {}},
        {"Ctrl+Shift", "+Ctrl +Shift click -Shift -Ctrl", 0, {}},
        {"Ctrl+Shift", "+Ctrl click +Shift -Shift -Ctrl", 0, {}},
        // A click with every modifier up leaves nothing to cancel.
        {"Ctrl+Shift", "click +Ctrl +Shift -Shift -Ctrl", 1, {}},
        {"Alt+Shift", "click +Shift +Alt -Alt -Shift", 1, {}},
        {"Ctrl+Shift", "+A -A +Ctrl +Shift -Shift", 1, {}},
        {"Ctrl+Shift", "+A +Ctrl +Shift -Shift", 0, {}},
        {"Ctrl+Shift", "+Alt +Shift -Shift -Alt", 0, {}},
        {"Ctrl+Shift", "+LCtrl +RShift -RShift -LCtrl +RCtrl +LShift -LCtrl -LShift", 2, {}},
        {"Ctrl+Shift", "+Ctrl +Shift -Shift -Ctrl +Ctrl +Shift -Shift -Ctrl", 2, {}},
        // One key of a pair released while the other is still held.
        {"Ctrl+Shift", "+LShift +RShift -RShift +LCtrl -LCtrl -LShift", 1, {}},
        {"Ctrl+Shift", "+LCtrl +RCtrl -LCtrl +Shift -Shift -RCtrl", 1, {}},
        {"Alt+Shift", "+RAlt +LAlt -RAlt +Shift -Shift -LAlt", 1, {}},
        {"Ctrl+Space", "+LCtrl +RCtrl -RCtrl +Space -Space -LCtrl", 1, {"+Space"}},
        {"None", "+Ctrl +Shift -Shift -Ctrl", 1, {}},
        // Alt+Shift.
        {"Alt+Shift", "+RAlt +LShift -LShift -RAlt", 1, {}},
        {"Alt+Shift", "+Shift +Alt -Alt -Shift", 1, {}},
        {"Alt+Shift", "+Ctrl +Shift -Shift -Ctrl", 0, {}},
        {"Alt+Shift", "+Alt +Shift +A -A -Shift -Alt", 0, {}},
        // Ctrl+Space: on the Space press, which is swallowed.
        {"Ctrl+Space", "+Ctrl +Space -Space -Ctrl", 1, {"+Space"}},
        {"Ctrl+Space", "+Ctrl +Shift +Space -Space -Shift -Ctrl", 1, {"+Space"}},
        {"Ctrl+Space", "+Ctrl +Space -Space +Space -Space -Ctrl", 1, {"+Space"}},
        {"Ctrl+Space", "+Ctrl +Space -Space -Ctrl +Ctrl +Space -Space -Ctrl", 2, {"+Space", "+Space"}},
        {"Ctrl+Space", "+Ctrl +A -A +Space -Space -Ctrl", 1, {"+Space"}},
        {"Ctrl+Space", "+Space -Space", 0, {}},
        {"Ctrl+Space", "+Ctrl +Shift -Shift -Ctrl", 0, {}},
        {"Ctrl+Space", "+Alt +Space -Space -Alt", 0, {}},
    };
    for (const HotkeyCase& c : cases) {
        QuillonSettings settings = default_settings();
        settings.hotkey.toggleLanguage = c.hotkey;
        // Each row gets a fresh state with no modifier held, so no hold carries over from the row
        // before.
        HookState state = HookState::create(settings, ModifiersHeld{});
        const Outcome outcome = play(state, c.steps);
        EXPECT_EQ(outcome.toggles, c.toggles) << c.hotkey << ": " << c.steps;
        EXPECT_EQ(outcome.swallowed, c.swallowed) << c.hotkey << ": " << c.steps;
    }
}

TEST_F(HotkeyTest, AnotherKeyDoesNotInterruptCtrlSpace) {
    QuillonSettings settings = default_settings();
    settings.hotkey.toggleLanguage = "Ctrl+Space";
    HookState state = HookState::create(settings, ModifiersHeld{});
    play(state, "+Ctrl +A");
    // With Ctrl+Space a non-modifier key leaves the hold uninterrupted, as in the table row where
    // Ctrl, A, then Space still toggles.
    EXPECT_FALSE(state.hotkey_hold.interrupted);
}

TEST_F(HotkeyTest, AllModifiersUpStartsANewHold) {
    HookState state = HookState::create(default_settings(), ModifiersHeld{});
    // A is pressed while Ctrl and Shift are held, so the hold stays armed but interrupted and the
    // release of Shift fires nothing. Only the final release of Ctrl, with every modifier up,
    // clears all three flags.
    play(state, "+Ctrl +Shift +A -A -Shift");
    EXPECT_TRUE(state.hotkey_hold.interrupted);
    EXPECT_TRUE(state.hotkey_hold.armed);
    play(state, "-Ctrl");
    EXPECT_FALSE(state.hotkey_hold.interrupted);
    EXPECT_FALSE(state.hotkey_hold.armed);
    EXPECT_FALSE(state.hotkey_hold.fired);
}

TEST_F(HotkeyTest, InAGameTheHotkeyFlipsTheOverride) {
    HookState& state = start_keyboard();
    enter_game();
    // In a game the hold flips game_override and leaves vietnamese_mode on, yet it still counts as
    // one change of the effective mode.
    EXPECT_EQ(play(state, "+Ctrl +Shift -Shift -Ctrl").toggles, 1);
    EXPECT_TRUE(state.game_override);
    EXPECT_TRUE(state.vietnamese_mode);
}

TEST_F(HotkeyTest, AToggleStartsTheUiTaskOnceTheApplicationIsThere) {
    HookState& state = start_keyboard();
    play(state, "+Ctrl +Shift -Shift -Ctrl");
    // Before connect_desktop a toggle queues no task; once the application is connected, a toggle
    // adds one pending task.
    EXPECT_EQ(desktop.pending_tasks(), 0U);
    connect_desktop();
    play(state, "+Ctrl +Shift -Shift -Ctrl");
    EXPECT_EQ(desktop.pending_tasks(), 1U);
}

}  // namespace
}  // namespace quillon::testing
