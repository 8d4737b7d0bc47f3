/*
 * Converts between UTF-8, UTF-16 and UTF-32, and counts and cuts UTF-8 text. All UTF-8 decoding
 * goes through next_utf8, which turns each malformed sequence into U+FFFD and never stops early,
 * so every converter and counter here takes any bytes. UTF-16 decoding likewise replaces unpaired
 * surrogates. assign_utf8 picks one of three paths by length and content, and u32_to_utf8 and
 * utf16_to_utf8 reach it.
 */
#include "text/utf.h"

#include <array>
#include <cstring>

namespace quillon {
namespace {

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// Precondition: pos < text.size(). Decodes the character at pos and moves pos past it; on a bad
// continuation pos stays on that byte, so the next call starts there.
char32_t next_utf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // The lead's top bits give the count of continuation bytes. Example: C3 A9 gives 0xC3 & 0x1F =
    // 3, then (3 << 6) | 0x29 = 0xE9. C0 80 decodes to 0, below smallest 0x80, and is rejected.
    if ((lead & 0xE0) == 0xC0) {
        length = 1, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3, value = lead & 0x07, smallest = 0x10000;
    } else {
        return REPLACEMENT_CHARACTER;
    }
    for (int i = 0; i < length; ++i) {
        if (pos >= text.size() || !is_utf8_continuation(static_cast<unsigned char>(text[pos]))) {
            return REPLACEMENT_CHARACTER;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    // Overlong forms and encoded surrogates are not text.
    if (value < smallest || !is_scalar_value(value)) return REPLACEMENT_CHARACTER;
    return value;
}

std::u32string utf8_to_u32(std::string_view text) {
    std::u32string out;
    // One slot per byte is enough, since each byte yields at most one character.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(next_utf8(text, pos));
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    char bytes[4];
    out.append(bytes, encode_utf8(c, bytes));
}

namespace {

// Both loops below go eight characters at a time, so that the compiler can
// treat each block as one: a held key's word runs to thousands of them.
constexpr std::size_t BLOCK = 8;

// ORs the characters into eight lanes, then the lanes together; the result is below 0x80 only if
// every character is.
bool all_ascii(std::u32string_view text) {
    std::array<char32_t, BLOCK> seen{};
    std::size_t i = 0;
    for (; i + BLOCK <= text.size(); i += BLOCK) {
        for (std::size_t k = 0; k < BLOCK; ++k) seen[k] |= text[i + k];
    }
    for (; i < text.size(); ++i) seen[0] |= text[i];
    char32_t all = 0;
    for (char32_t bits : seen) all |= bits;
    return all < 0x80;
}

// The caller gives room for text.size() bytes, and every character must already be ASCII.
void narrow_ascii(std::u32string_view text, char* bytes) {
    std::size_t i = 0;
    for (; i + BLOCK <= text.size(); i += BLOCK) {
        std::array<char, BLOCK> block;
        for (std::size_t k = 0; k < BLOCK; ++k) block[k] = static_cast<char>(text[i + k]);
        std::memcpy(bytes + i, block.data(), BLOCK);
    }
    for (; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i]);
}

}  // namespace

void assign_utf8(std::string& out, std::u32string_view text) {
    // A word of the typing keys: one pass into a buffer on the stack and one copy.
    constexpr std::size_t SHORT_TEXT = 32;
    // At most 32 characters of at most four bytes each fit the 128-byte buffer.
    if (text.size() <= SHORT_TEXT) {
        std::array<char, 4 * SHORT_TEXT> buffer;
        std::size_t length = 0;
        for (char32_t c : text) {
            if (c < 0x80) {
                buffer[length++] = static_cast<char>(c);
            } else {
                length += encode_utf8(c, std::span<char, 4>(buffer.data() + length, 4));
            }
        }
        // Emptying and appending skips the overlap checks of assign.
        out.clear();
        out.append(buffer.data(), length);
        return;
    }
    if (all_ascii(text)) {
        out.resize(text.size());
        narrow_ascii(text, out.data());
        return;
    }
    // The exact length, so that a short word stays in the string's own buffer
    // and a longer one takes one allocation, not a doubling series.
    std::size_t length = 0;
    for (char32_t c : text) length += utf8_length(c);
    out.resize(length);
    char* bytes = out.data();
    for (char32_t c : text) bytes += encode_utf8(c, std::span<char, 4>(bytes, 4));
}

std::string u32_to_utf8(std::u32string_view text) {
    std::string out;
    assign_utf8(out, text);
    return out;
}

void append_utf16(std::u16string& out, char32_t c) {
    char16_t units[2];
    out.append(units, encode_utf16(c, units));
}

std::u16string u32_to_utf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf16(out, c);
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // One unit per byte is enough: no UTF-8 character takes more UTF-16 units than it has bytes.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) append_utf16(out, next_utf8(text, pos));
    return out;
}

std::u32string utf16_to_u32(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = is_high_surrogate(unit);
        const bool low = is_low_surrogate(unit);
        if (high && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (high || low) {
            // A high surrogate without a low one after it, or a lone low one, becomes U+FFFD, one
            // per unit.
            out.push_back(REPLACEMENT_CHARACTER);
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) { return u32_to_utf8(utf16_to_u32(text)); }

std::size_t count_scalar_values(std::string_view utf8) {
    std::size_t count = 0;
    // Each malformed sequence counts as one character, as next_utf8 yields one U+FFFD for it.
    for (std::size_t pos = 0; pos < utf8.size(); ++count) next_utf8(utf8, pos);
    return count;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) units += utf16_length(next_utf8(utf8, pos));
    return units;
}

std::string_view cut_utf8_at_boundary(std::string_view utf8, std::size_t max_bytes) {
    if (utf8.size() <= max_bytes) return utf8;
    // A cut before a continuation byte would split its character.
    std::size_t cut = max_bytes;
    while (cut > 0 && is_utf8_continuation(static_cast<unsigned char>(utf8[cut]))) --cut;
    // The cut lands on a lead or ASCII byte, which is left out. Example: "aé" (61 C3 A9) cut to 2
    // steps from A9 back to C3 and keeps "a".
    return utf8.substr(0, cut);
}

// Steps back over trailing continuation bytes, then drops the lead before them. Example: "aé"
// gives "a"; empty text, or text of only continuation bytes, gives empty.
std::string_view without_last_char(std::string_view utf8) {
    std::size_t end = utf8.size();
    while (end > 0 && is_utf8_continuation(static_cast<unsigned char>(utf8[end - 1]))) --end;
    // The last lead byte goes with the continuation bytes after it.
    return utf8.substr(0, end > 0 ? end - 1 : 0);
}

// Keeps the first max_chars characters and adds the ellipsis only when something was dropped. A
// character is a non-continuation byte and up to three continuation bytes after it; a fourth
// starts a character of its own. With max_chars 0, non-empty text becomes just the ellipsis.
std::string shortened_for_echo(std::string_view utf8, std::size_t max_chars) {
    std::size_t chars = 0;
    std::size_t end = 0;
    std::size_t bytes_of_char = 4;  // a stray continuation byte first is a character of its own
    for (; end < utf8.size(); ++end) {
        const bool continues = is_utf8_continuation(static_cast<unsigned char>(utf8[end])) && bytes_of_char < 4;
        if (continues) {
            ++bytes_of_char;
            continue;
        }
        if (chars == max_chars) break;
        ++chars;
        bytes_of_char = 1;
    }
    if (end == utf8.size()) return std::string(utf8);
    return std::string(utf8.substr(0, end)) + "…";
}

// True for empty text; false at the first lone low surrogate or high surrogate without a low one
// after it.
bool is_valid_utf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_high_surrogate(text[i])) {
            if (i + 1 == text.size() || !is_low_surrogate(text[i + 1])) return false;
            ++i;
        } else if (is_low_surrogate(text[i])) {
            return false;
        }
    }
    return true;
}

// Answers the byte offset where the first malformed sequence starts, or text.size() when there is
// none; empty text gives 0.
std::size_t utf8_valid_up_to(std::string_view text) {
    constexpr std::string_view ENCODED_REPLACEMENT = "\xEF\xBF\xBD";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // next_utf8 answers U+FFFD for a bad sequence; only the character's
        // own three bytes stand for it.
        if (next_utf8(text, pos) == REPLACEMENT_CHARACTER && text.substr(start, 3) != ENCODED_REPLACEMENT) {
            return start;
        }
    }
    return text.size();
}

}  // namespace quillon
