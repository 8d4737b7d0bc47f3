/*
 * Answers character properties and case mappings: ASCII by direct range checks, other values by
 * utf8proc. Values past 0x10FFFF are never passed to utf8proc; they count as unassigned, are no
 * letter, digit or case, map to themselves and are one column wide.
 */
#include "text/chars.h"

#include <utf8proc.h>

namespace quillon {
namespace {

bool is_codepoint(char32_t c) { return c <= 0x10FFFF; }

// Out-of-range values get Cn, unassigned, so every switch below falls to its default for them.
utf8proc_category_t category_of(char32_t c) {
    return is_codepoint(c) ? static_cast<utf8proc_category_t>(utf8proc_category(static_cast<utf8proc_int32_t>(c)))
                           : UTF8PROC_CATEGORY_CN;
}

}  // namespace

bool is_upper(char32_t c) {
    if (is_ascii(c)) return c >= 'A' && c <= 'Z';
    return is_codepoint(c) && utf8proc_isupper(static_cast<utf8proc_int32_t>(c));
}

bool is_lower(char32_t c) {
    if (is_ascii(c)) return c >= 'a' && c <= 'z';
    return is_codepoint(c) && utf8proc_islower(static_cast<utf8proc_int32_t>(c));
}

bool is_alphabetic(char32_t c) {
    if (is_ascii(c)) return is_ascii_letter(c);
    switch (category_of(c)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO:
        case UTF8PROC_CATEGORY_NL: return true;
        // utf8proc has no Other_Alphabetic; the spacing vowel signs of the
        // Indic and South-East Asian scripts (category Mc) stand in for it.
        case UTF8PROC_CATEGORY_MC: return true;
        default: return false;
    }
}

// Decimal digits (Nd), letter numbers (Nl) and other numbers (No); Nl also counts as alphabetic,
// so such a character is both.
bool is_numeric(char32_t c) {
    if (is_ascii(c)) return is_ascii_digit(c);
    switch (category_of(c)) {
        case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_NO: return true;
        default: return false;
    }
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// A fixed list with no library lookup; every value outside it, any non-codepoint included, is not
// whitespace.
bool is_whitespace(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2000:
        case 0x2001:
        case 0x2002:
        case 0x2003:
        case 0x2004:
        case 0x2005:
        case 0x2006:
        case 0x2007:
        case 0x2008:
        case 0x2009:
        case 0x200A:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return false;
    }
}

// utf8proc_tolower maps to one codepoint, so case mappings that change length are not applied
// here; the same holds for to_upper.
char32_t to_lower(char32_t c) {
    if (is_ascii(c)) return to_lower_ascii(c);
    if (!is_codepoint(c)) return c;
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

char32_t to_upper(char32_t c) {
    if (is_ascii(c)) return to_upper_ascii(c);
    if (!is_codepoint(c)) return c;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

// Printable ASCII answers one at once; other codepoints take utf8proc_charwidth's answer,
// including ASCII controls and DEL.
int display_width(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return 1;
    if (!is_codepoint(c)) return 1;
    return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c));
}

}  // namespace quillon
