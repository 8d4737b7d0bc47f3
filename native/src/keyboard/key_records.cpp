#include "keyboard/key_records.h"

#include <cstdint>

#include "platform/input_codes.h"

namespace quillon {

namespace {

// A key whose press went out again behind own input, whose release the hook
// never saw, and which the keyboard state shows up: either its release went
// by unseen after the press came back, or the press itself is still on its
// way in written-off own input. Either way the hold is over for the hook;
// the key is watched in case the press arrives late.
void forget_released_held_back_keys(HookState& state, KeyStatePort& keys) {
    state.keys.deferred.for_each([&](std::uint16_t vk) {
        if (async_down(keys, vk)) return;
        state.keys.deferred.remove(vk);
        state.keys.late_presses_watched.insert(vk);
    });
}

// The side of a modifier pair the key names; the unspecific code counts as
// the left key.
bool pair_key_held(const PairKeysDown& keys, bool right) {
    return right ? keys.held(PairKeysDown::RIGHT)
                 : keys.held(PairKeysDown::LEFT) || keys.held(PairKeysDown::UNKNOWN_SIDE);
}

// The hook saw the key's press and not yet its release. A modifier passing at
// once is in no key set, only in the record of its pair.
bool held_by_the_user(const HookState& state, std::uint16_t vk) {
    if (is_shift_key(vk)) return pair_key_held(state.modifiers.shift, vk == vk::rshift);
    if (is_ctrl_key(vk)) return pair_key_held(state.modifiers.ctrl, vk == vk::rcontrol);
    if (is_alt_key(vk)) return pair_key_held(state.modifiers.alt, vk == vk::rmenu);
    return state.keys.passed.contains(vk) || state.keys.deferred.contains(vk) || state.keys.swallowed.contains(vk);
}

// A key passed on at once whose release went by unseen.
void forget_released_passed_keys(HookState& state, KeyStatePort& keys) {
    state.keys.passed.for_each([&](std::uint16_t vk) {
        if (!async_down(keys, vk)) state.keys.passed.remove(vk);
    });
}

// A release sent behind own input has arrived when the state shows the key
// up; a key still down lost its release on the way. A late press watched is
// released whenever it shows.
KeySet releases_lost(HookState& state, KeyStatePort& keys) {
    KeySet lost;
    state.keys.releases_sent.for_each([&](std::uint16_t vk) {
        if (async_down(keys, vk)) {
            lost.insert(vk);
        } else {
            state.keys.releases_sent.remove(vk);
        }
    });
    state.keys.late_presses_watched.for_each([&](std::uint16_t vk) {
        if (!held_by_the_user(state, vk) && async_down(keys, vk)) lost.insert(vk);
    });
    return lost;
}

}  // namespace

KeySet settle_key_records(HookState& state, KeyStatePort& keys, bool written_off) {
    // A release sent among written-off own input may never come, while the
    // press before it may still: the key is watched.
    if (written_off) {
        state.keys.releases_sent.for_each([&](std::uint16_t vk) { state.keys.late_presses_watched.insert(vk); });
    }
    if (state.keys.deferred.empty() && state.keys.passed.empty() && state.keys.releases_sent.empty() &&
        state.keys.late_presses_watched.empty()) {
        return {};
    }
    forget_released_held_back_keys(state, keys);
    forget_released_passed_keys(state, keys);
    return releases_lost(state, keys);
}

}  // namespace quillon
