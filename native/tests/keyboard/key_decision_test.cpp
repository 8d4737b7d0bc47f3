// The hook's decision for one key, answered from a key value and the state
// alone: no desktop and no ports, only what the hook read before the lock.
#include <gtest/gtest.h>

#include "platform/input_codes.h"
#include "keyboard/key_decision.h"
#include "typist.h"

namespace quillon::testing {
namespace {

using Kind = KeyVerdict::Kind;

// Takes the key by value and sets the one flag named by the member pointer, so a row can add
// `ctrl_held`, `injected`, `win_held` or `own_input_in_flight` to a base key without changing it.
KeyDown with(KeyDown key, bool KeyDown::*field) {
    key.*field = true;
    return key;
}

// The W key typed while own input is in flight, read with the keyboard's
// Shift (`shift_held`) and with the other one.
KeyDown w_behind_own_input(bool shift_held) {
    // `ch` is what the keyboard state reads, which lags behind Shift while own input is in flight.
    // `ch_shift_flipped` is the same key read with Shift the other way, for the hook to use when
    // its own record of Shift disagrees.
    KeyDown key = key_down_for('w');
    key.own_input_in_flight = true;
    key.shift_held = shift_held;
    key.ch = shift_held ? 'W' : 'w';
    // For example, with `shift_held` false and Shift recorded as held back, the hook reads 'W',
    // which Telex turns into "Ư". With it true and no Shift recorded, it reads 'w', which gives
    // "ư".
    key.ch_shift_flipped = shift_held ? 'w' : 'W';
    return key;
}

KeyDown equals_key() {
    KeyDown key;
    // `oem_plus` with '=' is the unshifted US '=' key, the one the calculator step reacts to.
    key.vk = vk::oem_plus;
    key.ch = '=';
    return key;
}

KeyDown space_key() {
    KeyDown key;
    key.vk = vk::space;
    key.ch = ' ';
    return key;
}

KeyDown shift_key() {
    KeyDown key;
    // A modifier on its own carries no character.
    key.vk = vk::lshift;
    return key;
}

void nothing(HookState&) {}
// Marks Ctrl as seen down by the hook while the key itself may say Ctrl is up. The rows show that
// a key without `ctrl_held` then has Ctrl read back up and composes, unless it is injected or own
// input is in flight.
void ctrl_seen_down(HookState& state) { state.modifiers.ctrl.set(PairKeysDown::LEFT, true); }
void english_mode(HookState& state) { state.vietnamese_mode = false; }
// Shift pressed behind own input: held back, so not yet in the keyboard state.
void shift_seen_down(HookState& state) {
    state.modifiers.shift.set(PairKeysDown::LEFT, true);
    // Recording Shift in `deferred` tells the hook that the keyboard state has not caught up with
    // this press yet.
    state.keys.deferred.insert(vk::lshift);
}
// Both Ctrl keys go down and only the right one comes up, so Ctrl stays held through the left key.
void one_of_two_ctrl_keys_released(HookState& state) {
    decide_key(state, KeyDown{.vk = vk::lcontrol});
    decide_key(state, KeyDown{.vk = vk::rcontrol});
    decide_key_up(state, KeyUp{vk::rcontrol});
}

void ctrl_space_hotkey(HookState& state) {
    state.hotkey_mode = HotkeyMode::CtrlSpace;
    // The hotkey needs Ctrl seen down by the hook as well as `ctrl_held` on the Space key.
    state.modifiers.ctrl.set(PairKeysDown::LEFT, true);
}

// `typed_before` is typed through a `Typist` before `set_up` runs. `action` and `toggles` are
// compared on every row, so a row expecting no action has to get an empty one.
struct Row {
    const char* what;
    const char* typed_before;
    void (*set_up)(HookState&);
    KeyDown key;
    Kind kind;
    OutputAction action = {};
    bool toggles = false;
};

TEST(KeyDecision, AnswersEachKeyFromTheStateAndTheKeyAlone) {
    // An action such as {"â", 1, 0, 0} erases the 'a' already typed with one backspace and types
    // "â". For "=36" nothing is erased: the '=' key is not passed, and its character is typed with
    // the result.
    const Row rows[] = {
        {"a plain letter passes", "", nothing, key_down_for('a'), Kind::pass},
        {"a mark key retypes the letter", "a", nothing, key_down_for('a'), Kind::type_action, {"â", 1, 0, 0}},
        {"a mark key in English mode passes", "a", english_mode, key_down_for('a'), Kind::pass},
        {"\"=\" after an expression types the result",
         "12x3",
         nothing,
         equals_key(),
         Kind::type_action,
         {"=36", 0, 0, 0}},
        {"a modifier passes", "a", nothing, shift_key(), Kind::pass},
        {"Ctrl held ends the word and the key passes", "a", ctrl_seen_down,
         with(key_down_for('a'), &KeyDown::ctrl_held), Kind::pass},
        {"Ctrl released unseen is read back up",
         "a",
         ctrl_seen_down,
         key_down_for('a'),
         Kind::type_action,
         {"â", 1, 0, 0}},
        {"an injected key keeps the Ctrl the hook saw", "a", ctrl_seen_down,
         with(key_down_for('a'), &KeyDown::injected), Kind::pass},
        {"a Windows key held lets the key pass", "a", nothing, with(key_down_for('a'), &KeyDown::win_held), Kind::pass},
        {"a passing key waits behind own input", "", nothing, with(key_down_for('b'), &KeyDown::own_input_in_flight),
         Kind::reinject_down},
        {"a composed key does not wait behind own input",
         "a",
         nothing,
         with(key_down_for('a'), &KeyDown::own_input_in_flight),
         Kind::type_action,
         {"â", 1, 0, 0}},
        {"a modifier waits behind own input", "a", nothing, with(shift_key(), &KeyDown::own_input_in_flight),
         Kind::reinject_down},
        {"Ctrl still on its way is not read back up", "a", ctrl_seen_down,
         with(key_down_for('a'), &KeyDown::own_input_in_flight), Kind::reinject_down},
        {"behind a Shift press not yet in the keyboard state, the key is shifted",
         "",
         shift_seen_down,
         w_behind_own_input(false),
         Kind::type_action,
         {"Ư", 0, 0, 0}},
        {"behind a Shift release not yet in the keyboard state, the key is not",
         "",
         nothing,
         w_behind_own_input(true),
         Kind::type_action,
         {"ư", 0, 0, 0}},
        {"Ctrl+A with the other Ctrl still held passes", "a", one_of_two_ctrl_keys_released,
         with(key_down_for('a'), &KeyDown::ctrl_held), Kind::pass},
        {"Ctrl+Space toggles the language and is swallowed",
         "",
         ctrl_space_hotkey,
         with(space_key(), &KeyDown::ctrl_held),
         Kind::swallow,
         {},
         true},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh `Typist`, so no record or word carries over from the row before.
        QuillonSettings settings = settings_for(InputMethod::Telex, OutputEncoding::Unicode);
        // With auto-capitalisation left on, the first letter would be typed as a capital and the
        // expected "â" would not match.
        settings.autoCapitalize = false;
        Typist typist(settings);
        typist.type(row.typed_before);
        // Runs after the typing, so the typed keys cannot overwrite the state the row sets up.
        row.set_up(typist.state);
        const KeyVerdict verdict = decide_key(typist.state, row.key);
        EXPECT_EQ(verdict.kind, row.kind) << row.what;
        EXPECT_EQ(verdict.action, row.action) << row.what;
        // A verdict toggles only when its toggle would show something, as Ctrl+Space does.
        EXPECT_EQ(verdict.toggle.shows_anything(), row.toggles) << row.what;
    }
}

// A release follows its press: behind it when the press was injected again,
// swallowed when only swallowed, else to the application.
TEST(KeyDecision, ReleaseFollowsItsPress) {
    const struct {
        const char* what;
        // Up to two key records to place the key in before its release; a null entry places
        // nothing.
        KeySet KeyRecords::*sets[2];
        Kind kind;
    } rows[] = {
        {"never seen", {nullptr, nullptr}, Kind::pass},
        {"passed", {&KeyRecords::passed, nullptr}, Kind::pass},
        {"swallowed", {&KeyRecords::swallowed, nullptr}, Kind::swallow},
        {"passed once, swallowed once", {&KeyRecords::passed, &KeyRecords::swallowed}, Kind::pass},
        {"held back", {&KeyRecords::deferred, nullptr}, Kind::reinject_up},
        {"held back and swallowed", {&KeyRecords::deferred, &KeyRecords::swallowed}, Kind::reinject_up},
    };
    const std::uint16_t key = 'A';
    for (const auto& row : rows) {
        Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
        for (KeySet KeyRecords::*set : row.sets) {
            // Both records can hold the key at once, and the order of precedence is then
            // `deferred`, then `passed`, then `swallowed`.
            if (set != nullptr) (typist.state.keys.*set).insert(key);
        }
        // Whatever the verdict, the release must also clear the key from all three records.
        EXPECT_EQ(decide_key_up(typist.state, KeyUp{key}).kind, row.kind) << row.what;
        EXPECT_FALSE(typist.state.keys.passed.contains(key) || typist.state.keys.swallowed.contains(key) ||
                     typist.state.keys.deferred.contains(key))
            << row.what;
    }
}

// The release of a modifier waits behind own input like its press; the
// release of another key only follows its press.
TEST(KeyDecision, ModifierReleaseWaitsBehindOwnInput) {
    const struct {
        const char* what;
        // The flag after the key code says whether own input is in flight.
        KeyUp key;
        Kind kind;
    } rows[] = {
        {"Shift released behind own input", {vk::rshift, true}, Kind::reinject_up},
        {"Shift released with nothing in flight", {vk::rshift, false}, Kind::pass},
        {"Alt released behind own input", {vk::lmenu, true}, Kind::reinject_up},
        {"a letter released behind own input", {'A', true}, Kind::pass},
    };
    for (const auto& row : rows) {
        Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
        // The letter's press is recorded as passed, so its release follows that press even with
        // own input in flight; only modifiers wait.
        typist.state.keys.passed.insert('A');
        EXPECT_EQ(decide_key_up(typist.state, row.key).kind, row.kind) << row.what;
    }
}

// In an application that gets every key untouched, a release still ends its
// key's record and lowers its modifier, and still follows a press injected
// again behind own input.
TEST(KeyDecision, PassThroughReleaseEndsTheKeyRecord) {
    const struct {
        const char* what;
        std::uint16_t key;
        // The record the key starts in, or none.
        KeySet KeyRecords::*set;
        Kind kind;
    } rows[] = {
        {"a swallowed letter", 'A', &KeyRecords::swallowed, Kind::pass},
        {"a held-back letter", 'A', &KeyRecords::deferred, Kind::reinject_up},
        {"Shift pressed before", vk::lshift, nullptr, Kind::pass},
    };
    for (const auto& row : rows) {
        Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
        HookState& state = typist.state;
        if (row.set != nullptr) (state.keys.*row.set).insert(row.key);
        // Shift goes down through the normal decision, so the release of `lshift` has a modifier
        // to lower.
        decide_key(state, shift_key());
        // The press passing through always passes, whatever record the key is in.
        EXPECT_EQ(decide_key_passing_through(state, row.key, true).kind, Kind::pass) << row.what;
        // A swallowed letter's release passes here, where outside a pass-through application it
        // would be swallowed; a held-back one is still reinjected.
        EXPECT_EQ(decide_key_passing_through(state, row.key, false).kind, row.kind) << row.what;
        EXPECT_FALSE(state.keys.passed.contains(row.key) || state.keys.swallowed.contains(row.key) ||
                     state.keys.deferred.contains(row.key))
            << row.what;
        // Shift stays down except in the row that releases Shift itself.
        EXPECT_EQ(state.modifiers.shift_down(), row.key != vk::lshift) << row.what;
    }
}

}  // namespace
}  // namespace quillon::testing
