/*
 * Turns a UTF-8 Vietnamese word back into the keys that type it in one input method. Each
 * character is lowered and its tone taken off, then written as its base letter plus an optional
 * mark key from the columns below. The tone key goes right behind its vowel in VIQR and at the end
 * of the word otherwise.
 */
#include "telex/raw_keys.h"

#include <array>

#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {
namespace {

// Each run is indexed by the input method: telex, telex2, vni, viqr.
// A zero stands for "repeat the base letter".
constexpr std::array<std::string_view, TONE_COUNT> TONE_KEYS = {"ff2`", "ss1'", "rr3?", "xx4~", "jj5."};
constexpr std::string_view BREVE_KEYS = "ww8(";
constexpr std::string_view HORN_KEYS = "ww7+";
constexpr std::string_view CIRCUMFLEX_KEYS{
    "\0\0"
    "6^",
    4};
constexpr std::string_view D_KEYS{
    "\0\0"
    "9\0",
    4};

// How an untoned lower-case letter is typed: its ASCII base, plus the column of mark keys that
// follow it.
struct Spelling {
    char base;
    std::string_view mark_keys;  // empty for a plain letter
};

// Only a to z and the seven marked letters are spelled; any other character ends the spelling.
std::optional<Spelling> spelling_of(char32_t letter) {
    switch (letter) {
        case U'â': return Spelling{'a', CIRCUMFLEX_KEYS};
        case U'ê': return Spelling{'e', CIRCUMFLEX_KEYS};
        case U'ô': return Spelling{'o', CIRCUMFLEX_KEYS};
        case U'ă': return Spelling{'a', BREVE_KEYS};
        case U'ơ': return Spelling{'o', HORN_KEYS};
        case U'ư': return Spelling{'u', HORN_KEYS};
        case U'đ': return Spelling{'d', D_KEYS};
        default:
            if (letter >= 'a' && letter <= 'z') return Spelling{static_cast<char>(letter), {}};
            return std::nullopt;
    }
}

char in_case(char letter, bool upper) { return upper ? to_upper_ascii(letter) : letter; }

}  // namespace

std::optional<std::string> to_raw_keys(InputMethod method, std::string_view word) {
    const auto index = static_cast<std::size_t>(method);
    // A method past the four columns of the key strings cannot be spelled.
    if (index >= TONE_KEYS[0].size()) return std::nullopt;
    const bool tone_behind_vowel = method == InputMethod::Viqr;

    std::string keys;
    std::optional<char> pending_tone_key;
    std::size_t pos = 0;
    while (pos < word.size()) {
        const char32_t c = next_utf8(word, pos);
        const bool upper = is_upper_vn(c);
        const char32_t lower = to_lower_vn(c);
        const auto tone = tone_of(lower);
        const auto spelling = spelling_of(strip_tone_char(lower));
        if (!spelling) return std::nullopt;

        const char base = in_case(spelling->base, upper);
        keys.push_back(base);
        if (!spelling->mark_keys.empty()) {
            const char mark = spelling->mark_keys[index];
            // A zero column repeats the already cased base letter, so in Telex đ gives "dd" and Đ
            // gives "DD".
            keys.push_back(mark == 0 ? base : in_case(mark, upper));
        }
        if (tone) {
            const char tone_key = TONE_KEYS[*tone][index];
            if (tone_behind_vowel) {
                keys.push_back(tone_key);
            } else {
                // Held until the word ends; a later toned vowel replaces it, so at most one tone
                // key is written. Example: Telex "Đá" gives "DD", then "a", then the pending "s",
                // making "DDas".
                pending_tone_key = tone_key;
            }
        }
    }
    if (pending_tone_key) keys.push_back(*pending_tone_key);
    return keys;
}

}  // namespace quillon
