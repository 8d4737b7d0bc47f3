// What a reset of the word (a click, a toggle, another window in front)
// forgets and what it keeps, seen from the keys typed around it.
#include <gtest/gtest.h>

#include "platform/input_codes.h"
#include "keyboard/hotkey.h"
#include "typist.h"

namespace quillon::testing {
namespace {

// The screen after typing `before`, a reset, then `after`.
TEST(WordReset, ForgetsTheWordsAroundItAndKeepsWhatTheUserSet) {
    const struct {
        const char* what;
        const char* before;
        const char* after;
        const char* screen;
    } cases[] = {
        // Forgotten: the current word, ...
        {"a mark key no longer reaches the word before", "vie", "es", "vieé"},
        // ... the previous word, ...
        {"Backspace no longer brings the previous word back", "vieet ", "\bs", "vieets"},
        // ... and what the words before leave for the next one.
        {"an end of sentence no longer capitalises", "hello.", " toi", "hello. toi"},
        {"a terminator that blocks expansion no longer does", "x/", "ko ", "x/không "},
        // Kept: a capital already pending, the characters for the calculator.
        {"a capital already pending", "hello. ", "toi", "hello. Toi"},
        {"the characters the calculator reads", "1+2", "=", "1+2=3"},
    };
    for (const auto& c : cases) {
        Typist typist(default_settings());
        typist.state.capitals.capitalize_next = false;
        typist.type(c.before);
        reset_composition(typist.state);
        typist.type(c.after);
        EXPECT_EQ(typist.screen_utf8(), c.screen) << c.what;
    }
}

TEST(WordReset, KeepsTheModeTheApplicationAndTheKeysHeld) {
    Typist typist(default_settings());
    HookState& state = typist.state;
    state.app_class.browser = true;

    // A key whose press the hook swallowed (to type its capital) is released after.
    ASSERT_EQ(decide_key(state, key_down_for(U'a')).kind, KeyVerdict::Kind::type_action);
    reset_composition(state);
    EXPECT_EQ(decide_key_up(state, KeyUp{.vk = key_for(U'a').vk}).kind, KeyVerdict::Kind::swallow);

    // A Ctrl+Shift hold in progress still toggles.
    decide_key(state, KeyDown{.vk = vk::lcontrol});
    decide_key(state, KeyDown{.vk = vk::lshift});
    reset_composition(state);
    EXPECT_TRUE(decide_key_up(state, KeyUp{.vk = vk::lshift}).toggle.shows_anything());

    EXPECT_FALSE(state.vietnamese_mode);  // toggled once, from the mode kept
    EXPECT_TRUE(state.app_class.browser);
}

}  // namespace
}  // namespace quillon::testing
