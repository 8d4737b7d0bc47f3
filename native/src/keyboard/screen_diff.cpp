#include "keyboard/composition.h"

#include "keyboard/output_action.h"
#include "text/common_prefix.h"
#include "text/utf.h"

namespace quillon {
namespace {

// The characters alike from `start` on, where both texts have a character
// begin and all characters before it are alike (`prefix` of them): how
// many of old_text's characters the screen keeps, the bytes they take
// being written into `kept_bytes`.
std::uint64_t same_chars_from(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text,
                              std::size_t start, std::uint64_t prefix, std::size_t& kept_bytes) {
    std::size_t old_pos = start;
    std::size_t new_pos = start;
    kept_bytes = start;
    while (prefix < old_chars && old_pos < old_text.size() && new_pos < new_text.size()) {
        const auto old_byte = static_cast<unsigned char>(old_text[old_pos]);
        const auto new_byte = static_cast<unsigned char>(new_text[new_pos]);
        // Most letters of a word are ASCII, each its own character.
        if ((old_byte | new_byte) < 0x80) {
            if (old_byte != new_byte) break;
            ++old_pos;
            ++new_pos;
        } else if (next_utf8(old_text, old_pos) != next_utf8(new_text, new_pos)) {
            break;
        }
        ++prefix;
        kept_bytes = new_pos;
    }
    return prefix;
}

// A retype past the text's room writes into the room the last action's text
// left, rather than taking heap memory of its own.
void assign_retyped(std::string& text, std::string_view retyped) {
    if (retyped.size() > text.capacity()) text = reusable_action_text();
    text.assign(retyped);
}

// Where a word's texts are compared character by character from: a
// character both begin at, and how many alike characters come before it.
struct DiffStart {
    std::size_t byte = 0;
    std::uint64_t chars = 0;
};

DiffStart diff_start(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text) {
    // A word of a few letters, the usual one, is compared from its start:
    // finding where the bytes part would cost more than it saves.
    constexpr std::size_t SHORT_WORD_BYTES = 24;
    if (old_text.size() <= SHORT_WORD_BYTES) return {};
    // Every byte that continues no sequence begins a character in both
    // texts: the last such byte before the first that differs begins the
    // character where the texts may part, and the characters before it are
    // alike. (Two different sequences can still read as the same character,
    // a malformed one as U+FFFD: from there on the texts go by characters.)
    std::size_t start = common_prefix_length(old_text, new_text);
    while (start > 0) {
        --start;
        if (!is_utf8_continuation(static_cast<unsigned char>(old_text[start]))) break;
    }
    // The characters before `start`, counted on the shorter side of it.
    const std::uint64_t before = start <= old_text.size() - start
                                     ? count_scalar_values(old_text.substr(0, start))
                                     : old_chars - count_scalar_values(old_text.substr(start));
    return {start, before};
}

}  // namespace

std::uint64_t word_screen_diff_into(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text,
                                    std::string& text) {
    const DiffStart from = diff_start(old_text, old_chars, new_text);
    std::size_t kept_bytes = 0;
    const std::uint64_t prefix = same_chars_from(old_text, old_chars, new_text, from.byte, from.chars, kept_bytes);
    assign_retyped(text, new_text.substr(kept_bytes));
    return old_chars - prefix;
}

ScreenDiff screen_diff(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text) {
    std::size_t kept_bytes = 0;
    const std::uint64_t prefix = same_chars_from(old_text, old_chars, new_text, 0, 0, kept_bytes);
    return {old_chars - prefix, std::string(new_text.substr(kept_bytes))};
}

}  // namespace quillon
