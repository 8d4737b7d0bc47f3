// The composition driver's answer to one key: what to send in place of it.
// No action at all (an empty optional) means the key reaches the application
// as typed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quillon {

struct OutputAction {
    // Characters to type after the backspaces; may be empty.
    std::string text;
    std::uint64_t backspaces = 0;
    // 1: send the virtual key `vk` itself (down and up) after the text.
    std::uint16_t resend_key = 0;
    std::uint16_t vk = 0;

    bool operator==(const OutputAction&) const = default;
};

// A retype longer than a string's own room (a key held in a long word) takes
// heap memory for its text. Whoever carries an action out hands its text back,
// and the next action on the same thread writes into that room: so no key
// that retypes a word allocates, however long the word.
std::string reusable_action_text();
void keep_action_text_room(std::string&& text);

// Inline, since nearly every text is short: one in the string's own room has
// none on the heap to keep.
inline void hand_back_action_text(std::string&& text) {
    if (text.capacity() > std::string().capacity()) keep_action_text_room(std::move(text));
}

}  // namespace quillon
