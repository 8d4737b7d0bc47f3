// Keeping the hook's idea of the text in step with the application's at the
// two places where they can part: the end of a word, where English
// restoration, abbreviations and auto-correction may replace it, and
// Backspace, which shortens the word or brings the previous word back.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/input_codes.h"
#include "keyboard/output_action.h"

namespace quillon {

struct HookState;

// How a word ended.
struct Terminator {
    // 1: the ending key (Enter, Space) is sent again after the corrections;
    // 0: the ending character `ch` is typed as part of the corrections.
    std::uint16_t resend_key = 0;
    std::uint16_t vk = 0;
    std::uint32_t ch = 0;
};

inline constexpr Terminator ENTER_TERMINATOR{1, vk::enter, 0};
inline constexpr Terminator SPACE_TERMINATOR{1, vk::space, 0};
inline constexpr Terminator character_terminator(char32_t ch) {
    return Terminator{0, 0, static_cast<std::uint32_t>(ch)};
}

// Ends the current word (always leaving it empty) and returns the
// corrections to type in place of the ending key, or none when the word on
// screen is already right and the key may pass.
std::optional<OutputAction> commit_word(HookState& state, Terminator terminator);

// A Backspace while the driver is active. Always none: the Backspace itself
// reaches the application, which deletes one character.
std::optional<OutputAction> handle_backspace(HookState& state);

}  // namespace quillon
