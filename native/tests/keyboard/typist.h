// A stand-in for the keyboard hook and the application behind it: each key
// is pressed through the hook's own decision (never released, so that its
// record stays for the tests to read), and the "screen" is the stand-in
// desktop's edit box, which receives either the key itself or the action's
// backspaces, text and resent key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "testing/standin/desktop_field.h"
#include "keyboard/hook_state.h"
#include "keyboard/key_decision.h"
#include "keyboard/output_action.h"
#include "settings/settings.h"

namespace quillon::testing {

// Keys in test texts: printable characters are typed as themselves; these
// stand for the keys without a plain character.
inline constexpr char32_t KEY_BACKSPACE = U'\b';
inline constexpr char32_t KEY_ENTER = U'\n';
inline constexpr char32_t KEY_ESCAPE = 0x1B;
inline constexpr char32_t KEY_LEFT = U'←';
inline constexpr char32_t KEY_F5 = U'⑤';

struct KeyPress {
    std::uint16_t vk = 0;
    std::int32_t ch = -1;
};

KeyPress key_for(char32_t key);

// The key as the hook reads it: no modifier held, nothing in flight.
inline KeyDown key_down_for(char32_t key) {
    const KeyPress press = key_for(key);
    KeyDown down;
    down.vk = press.vk;
    down.ch = press.ch;
    return down;
}

struct Typist {
    HookState state;
    EditField screen;
    // Actions are sent the browser's way: a narrow no-break space before
    // the backspaces, and one backspace more to take it away.
    bool browser = false;
    std::uint64_t actions_sent = 0;

    explicit Typist(QuillonSettings settings);

    void press(char32_t key);
    void type(std::u32string_view keys);
    void type(std::string_view utf8_keys);
    void apply(const OutputAction& action);
    std::string screen_utf8() const;
};

QuillonSettings settings_for(InputMethod method, OutputEncoding encoding);

}  // namespace quillon::testing
