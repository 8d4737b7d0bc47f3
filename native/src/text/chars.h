// Unicode character properties and simple case mappings. ASCII and the
// Vietnamese letters answer from fast paths; everything else asks utf8proc.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace quillon {

bool is_upper(char32_t c);
bool is_lower(char32_t c);
// Letters, letter numbers and the combining signs that belong to letters.
bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
bool is_alphanumeric(char32_t c);
// The White_Space property.
bool is_whitespace(char32_t c);
char32_t to_lower(char32_t c);
char32_t to_upper(char32_t c);
// Columns a terminal gives `c`: none for combining marks and other
// characters drawn over their neighbour (and for control characters, which
// draw nothing), two for wide East Asian characters, else one.
int display_width(char32_t c);

// ASCII alone: raw keys, file names and settings words, where a letter
// beyond ASCII must not count.
constexpr bool is_ascii(char32_t c) { return c < 0x80; }
constexpr bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
constexpr bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr char32_t to_lower_ascii(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }
constexpr char to_lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char32_t to_upper_ascii(char32_t c) { return c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c; }
constexpr char to_upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
inline std::string to_lower_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = to_lower_ascii(c);
    return lower;
}
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::ranges::equal(a, b, [](char x, char y) { return to_lower_ascii(x) == to_lower_ascii(y); });
}

}  // namespace quillon
