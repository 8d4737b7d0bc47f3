/*
 * Simulates a user typing into an application for tests. Each key becomes a Windows virtual-key
 * code and character. That key is recorded in the hook state's recent characters, then offered to
 * the quick calculator, then to the composer. Whatever output batch results, or else the plain
 * key, is replayed onto `screen`, a UTF-32 string of what the application would show. `press` and
 * `apply` share `screen` and the hook state, and `apply` counts every action in `actions_sent`.
 */
#include "typist.h"

#include "platform/windows_input/calculator.h"
#include "platform/input_codes.h"
#include "platform/windows_input/composition.h"
#include "platform/windows_input/synthetic_input.h"
#include "text/utf.h"

namespace quillon::testing {

// Letters map to their uppercase virtual-key code and digits to their own. Shifted symbols share
// the code of their unshifted key, so '!' and '1' both give 0x31. Keys that type nothing, such as
// Left and F5, carry -1 as their character.
KeyPress key_for(char32_t key) {
    auto with_char = [key](std::uint16_t vk) { return KeyPress{vk, static_cast<std::int32_t>(key)}; };
    if (key >= U'a' && key <= U'z') return with_char(static_cast<std::uint16_t>(key - U'a' + U'A'));
    if (key >= U'A' && key <= U'Z') return with_char(static_cast<std::uint16_t>(key));
    if (key >= U'0' && key <= U'9') return with_char(static_cast<std::uint16_t>(key));
    switch (key) {
        case KEY_BACKSPACE: return with_char(0x08);
        case KEY_ENTER: return KeyPress{0x0D, U'\r'};
        case U'\t': return with_char(0x09);
        case KEY_ESCAPE: return with_char(0x1B);
        case U' ': return with_char(0x20);
        case KEY_LEFT: return KeyPress{0x25, -1};
        case KEY_F5: return KeyPress{0x74, -1};
        case U'!': return with_char(0x31);
        case U'@': return with_char(0x32);
        case U'#': return with_char(0x33);
        case U'$': return with_char(0x34);
        case U'^': return with_char(0x36);
        case U'*': return with_char(0x38);
        case U'(': return with_char(0x39);
        case U')': return with_char(0x30);
        case U';': case U':': return with_char(0xBA);
        case U'=': case U'+': return with_char(0xBB);
        case U',': return with_char(0xBC);
        case U'-': case U'_': return with_char(0xBD);
        case U'.': return with_char(0xBE);
        case U'/': case U'?': return with_char(0xBF);
        case U'`': case U'~': return with_char(0xC0);
        case U'[': case U'{': return with_char(0xDB);
        case U'\\': return with_char(0xDC);
        case U']': case U'}': return with_char(0xDD);
        case U'\'': case U'"': return with_char(0xDE);
        default: return with_char(0xE2);  // a layout's extra key (é, ç, ...)
    }
}

Typist::Typist(QuillonSettings settings) : state(HookState::create(std::move(settings), ModifiersHeld{})) {}

// The application receives the batch that the sender would build for the
// action, browser pre-character included, and acts on each key-down.
void Typist::apply(const OutputAction& action) {
    ++actions_sent;
    // The browser flag decides whether the batch begins with the browser pre-character, as the
    // real sender would build it.
    std::vector<KeyInputRecord> batch;
    build_output_batch(batch, action.backspaces, action.text, action.resend_key, action.vk, browser);
    std::u16string units;
    auto flush_units = [&] {
        screen += utf16_to_u32(units);
        units.clear();
    };
    for (const KeyInputRecord& record : batch) {
        // Only key-downs act, so each record pair changes the screen once.
        if (record.flags & input_flag::key_up) continue;
        // Unicode records carry one UTF-16 unit in their scan field; they are buffered so a
        // surrogate pair decodes to one scalar value.
        if (record.flags & input_flag::unicode) {
            units.push_back(static_cast<char16_t>(record.scan));
            continue;
        }
        // The buffered text is flushed before a virtual key acts, so text and Backspaces reach the
        // screen in the order they were sent.
        flush_units();
        if (record.vk == vk::back && !screen.empty()) screen.pop_back();
        if (record.vk == vk::enter) screen.push_back(U'\n');
        if (record.vk == vk::space) screen.push_back(U' ');
    }
    flush_units();
}

void Typist::press(char32_t key) {
    KeyPress k = key_for(key);
    // The hook records the key before anything else looks at it.
    if (k.vk == 0x08) {
        // A Backspace removes the newest recorded character rather than adding one.
        state.recent_chars.pop_newest();
    } else if (k.ch >= 0) {
        push_recent_char(state, static_cast<char32_t>(k.ch));
    }
    // Only keys with a character can trigger the quick calculator, and its result replaces the key
    // outright.
    if (k.ch >= 0) {
        if (auto typed = run_quick_calc(state, k.vk, static_cast<char32_t>(k.ch))) {
            apply(OutputAction{*typed, 0, 0, 0});
            return;
        }
    }
    // When the composer returns no action, the key falls through and reaches the application
    // unchanged.
    if (auto action = compose_key(state, k.vk, k.ch)) {
        apply(*action);
        return;
    }
    // The key reaches the application as typed.
    if (k.vk == 0x08) {
        if (!screen.empty()) screen.pop_back();
    } else if (k.vk == 0x0D) {
        screen.push_back(U'\n');
    } else if (k.ch >= 0 && k.vk != 0x1B) {
        screen.push_back(static_cast<char32_t>(k.ch));
    }
}

void Typist::type(std::u32string_view keys) {
    for (char32_t key : keys) press(key);
}

// The UTF-8 text is decoded first, so a key like "ê" is a single press and falls to the default
// 0xE2 code.
void Typist::type(std::string_view utf8_keys) { type(utf8_to_u32(utf8_keys)); }

std::string Typist::screen_utf8() const { return u32_to_utf8(screen); }

// Only the input method and output encoding differ from the defaults.
QuillonSettings settings_for(InputMethod method, OutputEncoding encoding) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    settings.outputEncoding = encoding;
    return settings;
}

}  // namespace quillon::testing
