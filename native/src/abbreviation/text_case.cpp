/*
 * Converts and tests the case of UTF-8 text one decoded character at a time. Upper-casing may turn
 * one character into several and lower-casing İ gives two, so results can be longer than the
 * input; trim_text returns a view into the caller's text, not a copy.
 */
#include "abbreviation/text_case.h"

#include "text/chars.h"
#include "text/utf.h"
#include "vnsyllable/full_case.h"

namespace quillon {
namespace {

// İ is the one letter whose full lower-case form is two characters.
constexpr char32_t CAPITAL_I_WITH_DOT = 0x130;
constexpr char32_t COMBINING_DOT_ABOVE = 0x307;

// An empty result from multi_char_upper means the simple one-character mapping applies; otherwise
// every character of the expansion is written.
void append_upper(std::string& out, char32_t c) {
    const std::u32string_view several = multi_char_upper(c);
    if (several.empty()) {
        append_utf8(out, to_upper(c));
        return;
    }
    for (char32_t u : several) append_utf8(out, u);
}

void append_lower(std::string& out, char32_t c) {
    // to_lower gives a single character, so İ's two-character lower form is written here.
    if (c == CAPITAL_I_WITH_DOT) {
        append_utf8(out, U'i');
        append_utf8(out, COMBINING_DOT_ABOVE);
        return;
    }
    append_utf8(out, to_lower(c));
}

}  // namespace

std::string_view trim_text(std::string_view text) {
    // Scan by characters: white space beyond ASCII (U+3000, U+00A0) counts too.
    std::size_t start = 0;
    while (start < text.size()) {
        // Decodes from a copy of the offset so the first non-white character stays inside the
        // result.
        std::size_t next = start;
        if (!is_whitespace(next_utf8(text, next))) break;
        start = next;
    }
    std::size_t end = start;
    std::size_t pos = start;
    while (pos < text.size()) {
        // end stays just past the last non-white character, so " ab " yields "ab", and all-white
        // text leaves end at start, giving an empty view.
        if (!is_whitespace(next_utf8(text, pos))) end = pos;
    }
    return text.substr(start, end - start);
}

std::string lower_text(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) append_lower(out, next_utf8(text, pos));
    return out;
}

std::string upper_text(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) append_upper(out, next_utf8(text, pos));
    return out;
}

std::string upper_first(std::string_view text) {
    if (text.empty()) return {};
    std::size_t pos = 0;
    const char32_t first = next_utf8(text, pos);
    std::string out;
    append_upper(out, first);
    out.append(text.substr(pos));
    return out;
}

bool starts_upper(std::string_view text) {
    if (text.empty()) return false;
    std::size_t pos = 0;
    return is_upper(next_utf8(text, pos));
}

bool has_upper(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (is_upper(next_utf8(text, pos))) return true;
    }
    return false;
}

bool is_all_caps(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_upper(next_utf8(text, pos))) return false;
        ++count;
    }
    // A lone capital such as "I" does not count, and any space or digit makes the test false.
    return count >= 2;
}

}  // namespace quillon
