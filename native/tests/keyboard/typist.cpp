#include "typist.h"

#include "platform/input_codes.h"
#include "testing/standin/desktop_layout.h"
#include "keyboard/key_decision.h"
#include "hook/synthetic_input.h"
#include "text/utf.h"

namespace quillon::testing {

// Text characters for special keys map to their virtual keys. Enter types '\r' (not the '\n' that
// stands for it in test texts), and Left and F5 carry NO_KEY_CHAR, which `press` reads as no
// character at all.
KeyPress key_for(char32_t key) {
    const auto typed = static_cast<std::int32_t>(key);
    switch (key) {
        case KEY_BACKSPACE: return KeyPress{vk::back, typed};
        case KEY_ENTER: return KeyPress{vk::enter, U'\r'};
        case KEY_ESCAPE: return KeyPress{vk::escape, typed};
        case KEY_LEFT: return KeyPress{vk::left, NO_KEY_CHAR};
        // F1 plus 4 is F5, because the function-key codes run consecutively.
        case KEY_F5: return KeyPress{vk::f1 + 4, NO_KEY_CHAR};
        default: break;
    }
    // A character beyond the US layout (é, ç, ...) comes from a layout's extra key.
    constexpr std::uint16_t EXTRA_KEY = 0xE2;
    const auto stroke = us_layout_key(key);
    return KeyPress{stroke ? stroke->vk : EXTRA_KEY, typed};
}

Typist::Typist(QuillonSettings settings) : state(HookState::create(std::move(settings), ModifiersHeld{})) {}

// The application receives the batch that the sender would build for the
// action, browser pre-character included, and acts on each key-down.
void Typist::apply(const OutputAction& action) {
    // Counts every action applied, whether or not its batch is empty.
    ++actions_sent;
    std::vector<KeyInputRecord> batch;
    // With `browser` set, the batch also carries the pre-character and the extra backspace that
    // removes it.
    build_output_batch(batch, action.backspaces, action.text, action.resend_key, action.vk, browser);
    for (const KeyInputRecord& record : batch) {
        // The field acts on key-downs only, so the matching key-ups would change nothing.
        if (record.flags & input_flag::key_up) continue;
        if (record.flags & input_flag::unicode) {
            // A Unicode record carries its UTF-16 unit in `scan`, and each unit is pressed on its
            // own.
            press_unicode_unit(screen, static_cast<char16_t>(record.scan));
        } else {
            // Other records, such as backspaces or the resent key, type their unshifted US-layout
            // character, if any.
            press_key(screen, record.vk, us_layout_char(record.vk, false, false, false));
        }
    }
}

void Typist::press(char32_t key) {
    const KeyVerdict verdict = decide_key(state, key_down_for(key));
    if (verdict.kind == KeyVerdict::Kind::type_action) {
        apply(verdict.action);
        return;
    }
    // The key reaches the application as typed.
    if (verdict.kind == KeyVerdict::Kind::pass) {
        const KeyPress k = key_for(key);
        // A negative `ch` means the key types nothing, so the field gets the key with no
        // character.
        press_key(screen, k.vk, k.ch >= 0 ? std::optional<char32_t>(static_cast<char32_t>(k.ch)) : std::nullopt);
    }
}

void Typist::type(std::u32string_view keys) {
    for (char32_t key : keys) press(key);
}

// The UTF-8 text is decoded to code points first, so each character is one key press.
void Typist::type(std::string_view utf8_keys) { type(utf8_to_u32(utf8_keys)); }

std::string Typist::screen_utf8() const { return field_text_utf8(screen); }

// Starts from the defaults, so every other setting, such as auto-capitalisation, stays at its
// default.
QuillonSettings settings_for(InputMethod method, OutputEncoding encoding) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    settings.outputEncoding = encoding;
    return settings;
}

}  // namespace quillon::testing
