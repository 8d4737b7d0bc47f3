/*
 * Counts toned characters by decoding the text one UTF-8 character at a time, lowering each with
 * to_lower_vn and counting those that tone_of gives a tone for.
 */
#include "keyboard/toned_chars.h"

#include "text/utf.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {

std::size_t count_toned_chars(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size())
        if (tone_of(to_lower_vn(next_utf8(text, pos))).has_value()) ++count;
    return count;
}

}  // namespace quillon
