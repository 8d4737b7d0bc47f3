// The composition driver's answer to one key: what to send in place of it.
// No action at all (an empty optional) means the key reaches the application
// as typed.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace quillon
