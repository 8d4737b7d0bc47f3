#include "abbreviation/text_case.h"

#include <algorithm>
#include <array>

#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

struct FullUpper {
    char32_t letter;
    std::array<char32_t, 3> upper;  // unused places are zero
};

// The letters whose full upper-case form is more than one character (ß -> SS),
// from SpecialCasing.txt of Unicode 14 (unconditional mappings), sorted by
// letter. utf8proc knows only the single-character mappings.
constexpr FullUpper FULL_UPPER[] = {
    {0x00DF, {0x0053, 0x0053}},
    {0x0149, {0x02BC, 0x004E}},
    {0x01F0, {0x004A, 0x030C}},
    {0x0390, {0x0399, 0x0308, 0x0301}},
    {0x03B0, {0x03A5, 0x0308, 0x0301}},
    {0x0587, {0x0535, 0x0552}},
    {0x1E96, {0x0048, 0x0331}},
    {0x1E97, {0x0054, 0x0308}},
    {0x1E98, {0x0057, 0x030A}},
    {0x1E99, {0x0059, 0x030A}},
    {0x1E9A, {0x0041, 0x02BE}},
    {0x1F50, {0x03A5, 0x0313}},
    {0x1F52, {0x03A5, 0x0313, 0x0300}},
    {0x1F54, {0x03A5, 0x0313, 0x0301}},
    {0x1F56, {0x03A5, 0x0313, 0x0342}},
    {0x1F80, {0x1F08, 0x0399}},
    {0x1F81, {0x1F09, 0x0399}},
    {0x1F82, {0x1F0A, 0x0399}},
    {0x1F83, {0x1F0B, 0x0399}},
    {0x1F84, {0x1F0C, 0x0399}},
    {0x1F85, {0x1F0D, 0x0399}},
    {0x1F86, {0x1F0E, 0x0399}},
    {0x1F87, {0x1F0F, 0x0399}},
    {0x1F88, {0x1F08, 0x0399}},
    {0x1F89, {0x1F09, 0x0399}},
    {0x1F8A, {0x1F0A, 0x0399}},
    {0x1F8B, {0x1F0B, 0x0399}},
    {0x1F8C, {0x1F0C, 0x0399}},
    {0x1F8D, {0x1F0D, 0x0399}},
    {0x1F8E, {0x1F0E, 0x0399}},
    {0x1F8F, {0x1F0F, 0x0399}},
    {0x1F90, {0x1F28, 0x0399}},
    {0x1F91, {0x1F29, 0x0399}},
    {0x1F92, {0x1F2A, 0x0399}},
    {0x1F93, {0x1F2B, 0x0399}},
    {0x1F94, {0x1F2C, 0x0399}},
    {0x1F95, {0x1F2D, 0x0399}},
    {0x1F96, {0x1F2E, 0x0399}},
    {0x1F97, {0x1F2F, 0x0399}},
    {0x1F98, {0x1F28, 0x0399}},
    {0x1F99, {0x1F29, 0x0399}},
    {0x1F9A, {0x1F2A, 0x0399}},
    {0x1F9B, {0x1F2B, 0x0399}},
    {0x1F9C, {0x1F2C, 0x0399}},
    {0x1F9D, {0x1F2D, 0x0399}},
    {0x1F9E, {0x1F2E, 0x0399}},
    {0x1F9F, {0x1F2F, 0x0399}},
    {0x1FA0, {0x1F68, 0x0399}},
    {0x1FA1, {0x1F69, 0x0399}},
    {0x1FA2, {0x1F6A, 0x0399}},
    {0x1FA3, {0x1F6B, 0x0399}},
    {0x1FA4, {0x1F6C, 0x0399}},
    {0x1FA5, {0x1F6D, 0x0399}},
    {0x1FA6, {0x1F6E, 0x0399}},
    {0x1FA7, {0x1F6F, 0x0399}},
    {0x1FA8, {0x1F68, 0x0399}},
    {0x1FA9, {0x1F69, 0x0399}},
    {0x1FAA, {0x1F6A, 0x0399}},
    {0x1FAB, {0x1F6B, 0x0399}},
    {0x1FAC, {0x1F6C, 0x0399}},
    {0x1FAD, {0x1F6D, 0x0399}},
    {0x1FAE, {0x1F6E, 0x0399}},
    {0x1FAF, {0x1F6F, 0x0399}},
    {0x1FB2, {0x1FBA, 0x0399}},
    {0x1FB3, {0x0391, 0x0399}},
    {0x1FB4, {0x0386, 0x0399}},
    {0x1FB6, {0x0391, 0x0342}},
    {0x1FB7, {0x0391, 0x0342, 0x0399}},
    {0x1FBC, {0x0391, 0x0399}},
    {0x1FC2, {0x1FCA, 0x0399}},
    {0x1FC3, {0x0397, 0x0399}},
    {0x1FC4, {0x0389, 0x0399}},
    {0x1FC6, {0x0397, 0x0342}},
    {0x1FC7, {0x0397, 0x0342, 0x0399}},
    {0x1FCC, {0x0397, 0x0399}},
    {0x1FD2, {0x0399, 0x0308, 0x0300}},
    {0x1FD3, {0x0399, 0x0308, 0x0301}},
    {0x1FD6, {0x0399, 0x0342}},
    {0x1FD7, {0x0399, 0x0308, 0x0342}},
    {0x1FE2, {0x03A5, 0x0308, 0x0300}},
    {0x1FE3, {0x03A5, 0x0308, 0x0301}},
    {0x1FE4, {0x03A1, 0x0313}},
    {0x1FE6, {0x03A5, 0x0342}},
    {0x1FE7, {0x03A5, 0x0308, 0x0342}},
    {0x1FF2, {0x1FFA, 0x0399}},
    {0x1FF3, {0x03A9, 0x0399}},
    {0x1FF4, {0x038F, 0x0399}},
    {0x1FF6, {0x03A9, 0x0342}},
    {0x1FF7, {0x03A9, 0x0342, 0x0399}},
    {0x1FFC, {0x03A9, 0x0399}},
    {0xFB00, {0x0046, 0x0046}},
    {0xFB01, {0x0046, 0x0049}},
    {0xFB02, {0x0046, 0x004C}},
    {0xFB03, {0x0046, 0x0046, 0x0049}},
    {0xFB04, {0x0046, 0x0046, 0x004C}},
    {0xFB05, {0x0053, 0x0054}},
    {0xFB06, {0x0053, 0x0054}},
    {0xFB13, {0x0544, 0x0546}},
    {0xFB14, {0x0544, 0x0535}},
    {0xFB15, {0x0544, 0x053B}},
    {0xFB16, {0x054E, 0x0546}},
    {0xFB17, {0x0544, 0x053D}},
};

static_assert(std::is_sorted(std::begin(FULL_UPPER), std::end(FULL_UPPER),
                             [](const FullUpper& a, const FullUpper& b) { return a.letter < b.letter; }));

// İ is the one letter whose full lower-case form is two characters.
constexpr char32_t CAPITAL_I_WITH_DOT = 0x130;
constexpr char32_t COMBINING_DOT_ABOVE = 0x307;

void append_upper(std::string& out, char32_t c) {
    const auto it = std::lower_bound(std::begin(FULL_UPPER), std::end(FULL_UPPER), c,
                                     [](const FullUpper& entry, char32_t key) { return entry.letter < key; });
    if (it == std::end(FULL_UPPER) || it->letter != c) {
        append_utf8(out, to_upper(c));
        return;
    }
    for (char32_t u : it->upper) {
        if (u != 0) append_utf8(out, u);
    }
}

void append_lower(std::string& out, char32_t c) {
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
        std::size_t next = start;
        if (!is_whitespace(next_utf8(text, next))) break;
        start = next;
    }
    std::size_t end = start;
    std::size_t pos = start;
    while (pos < text.size()) {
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
    return count >= 2;
}

}  // namespace quillon
