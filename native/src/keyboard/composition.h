// The composition driver: for each key-down of a word it asks the engine for
// the whole new word, renders it in the output encoding and answers with the
// backspaces and text that turn what the application shows into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard/output_action.h"

namespace quillon {

struct HookState;

// The character of a key that has none (modifiers, VK_PACKET, dead keys).
inline constexpr std::int32_t NO_KEY_CHAR = -1;

// One key-down, with HOOK_STATE held by the caller. `ch` is the key's
// character as the layout gives it with Shift and Caps Lock only, or
// NO_KEY_CHAR. Word ends go through commit_word, Backspace through
// handle_backspace.
std::optional<OutputAction> compose_key(HookState& state, std::uint16_t vk, std::int32_t ch);

struct ScreenDiff {
    std::uint64_t backspaces = 0;
    std::string text;

    bool operator==(const ScreenDiff&) const = default;
};

// How to turn `old_text` (old_chars characters) on screen into `new_text`:
// counted in Unicode scalar values, never in UTF-8 or UTF-16 units, so a
// legacy code-page character counts as one like any other.
ScreenDiff screen_diff(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text);

// The same diff for a word whose count is known, writing the text into
// `text` (whose storage is reused): old_chars must be all the characters of
// `old_text`. The two texts are compared by bytes up to where
// they part, so that the work beyond that comparison goes with what changes
// on screen, not with the word's length.
std::uint64_t word_screen_diff_into(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text,
                                    std::string& text);

}  // namespace quillon
