#include "telex/key_action.h"

#include <array>
#include <string_view>

#include "text/chars.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {
namespace {

// Telex reads every letter as itself; letters of other scripts included, so
// that they reach the word as ordinary letters.
char32_t letter_action(char32_t key) {
    if (is_ascii_letter(key)) return to_lower_vn(key);
    if (key >= 0xAA && is_alphabetic(key)) return to_lower_vn(key);
    return NO_ACTION;
}

}  // namespace

char32_t action_of_key_beyond_ascii(InputMethod method, char32_t key) {
    // Only Telex and Telex 2 give any other key an action: their letters.
    if (method != InputMethod::Telex && method != InputMethod::Telex2) return NO_ACTION;
    return letter_action(key);
}

std::optional<char32_t> key_action(InputMethod method, char32_t key) {
    const char32_t action = action_of_key(method, key);
    if (action == NO_ACTION) return std::nullopt;
    return action;
}

}  // namespace quillon
