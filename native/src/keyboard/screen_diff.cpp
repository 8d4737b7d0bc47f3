#include "keyboard/composition.h"
#include "text/utf.h"

namespace quillon {

std::uint64_t screen_diff_into(std::string_view old_text, std::uint64_t old_chars,
                               std::string_view new_text, std::string& text) {
    std::uint64_t prefix = 0;
    std::size_t old_pos = 0;
    std::size_t new_pos = 0;
    std::size_t kept_bytes = 0;
    if (!old_text.empty()) {
        while (prefix < old_chars && old_pos < old_text.size() && new_pos < new_text.size()) {
            if (next_utf8(old_text, old_pos) != next_utf8(new_text, new_pos)) break;
            ++prefix;
            kept_bytes = new_pos;
        }
    }
    text.assign(new_text.substr(kept_bytes));
    return old_chars - prefix;
}

ScreenDiff screen_diff(std::string_view old_text, std::uint64_t old_chars, std::string_view new_text) {
    ScreenDiff diff;
    diff.backspaces = screen_diff_into(old_text, old_chars, new_text, diff.text);
    return diff;
}

}  // namespace quillon
