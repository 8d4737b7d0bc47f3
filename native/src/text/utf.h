// Conversions between the program's three text forms: UTF-8 at module
// boundaries, Unicode scalar values inside the engine, UTF-16 for Windows.
// Malformed input never fails: each bad sequence becomes U+FFFD.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

constexpr bool is_scalar_value(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Bytes that `encode_utf8` writes for `c` (a non-scalar value counts as the
// replacement character it becomes).
constexpr std::size_t utf8_length(char32_t c) {
    if (!is_scalar_value(c)) return 3;
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Writes `c` as UTF-8 into `out` and returns the bytes used. The one
// encoder of a character: fixed-size callers on the per-key path use it
// directly, growing strings through `append_utf8`.
constexpr std::size_t encode_utf8(char32_t c, std::span<char, 4> out) {
    if (!is_scalar_value(c)) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// UTF-16 units of `c`: 2 for a character beyond the Basic Multilingual
// Plane, else 1 (a non-scalar value becomes one replacement unit).
constexpr std::size_t utf16_length(char32_t c) { return c >= 0x10000 && c <= 0x10FFFF ? 2 : 1; }

// Writes `c` as one or two UTF-16 units into `out` and returns how many.
constexpr std::size_t encode_utf16(char32_t c, std::span<char16_t, 2> out) {
    if (!is_scalar_value(c)) c = REPLACEMENT_CHARACTER;
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 | (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    return 2;
}

std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);
// Replaces `out` with the UTF-8 of `text` in the storage `out` already has,
// so that a buffer reused from key to key stops allocating once it is large enough.
void assign_utf8(std::string& out, std::u32string_view text);

std::u16string u32_to_utf16(std::u32string_view text);
void append_utf16(std::u16string& out, char32_t c);
std::u16string utf8_to_utf16(std::string_view text);
std::u32string utf16_to_u32(std::u16string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// Decodes one scalar value from the front of `text`, advancing `pos`.
char32_t next_utf8(std::string_view text, std::size_t& pos);

// A byte that continues a UTF-8 sequence rather than beginning a character.
constexpr bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Characters in `utf8`, counted as `utf8_to_u32` would decode them (each
// malformed sequence is one replacement character).
std::size_t count_scalar_values(std::string_view utf8);
// UTF-16 units `utf8` becomes.
std::size_t utf16_length(std::string_view utf8);
// The longest start of `utf8` of at most `max_bytes` bytes that ends at a
// character boundary: `utf8` itself when it is that short.
std::string_view cut_utf8_at_boundary(std::string_view utf8, std::size_t max_bytes);
// `utf8` without its last character; empty stays empty.
std::string_view without_last_char(std::string_view utf8);
// What an error text shows of a value it was given: the value itself when it
// has at most `max_chars` characters, else its first `max_chars` characters
// and "…". The cut falls between characters; a run of stray continuation
// bytes counts four bytes to a character, so no input makes it long.
inline constexpr std::size_t ECHOED_VALUE_CHARS = 48;
std::string shortened_for_echo(std::string_view utf8, std::size_t max_chars = ECHOED_VALUE_CHARS);
// Every high surrogate is followed by a low one and no low one stands alone.
bool is_valid_utf16(std::u16string_view text);
// The offset of the first byte that does not start a well-formed UTF-8
// sequence (overlong forms and encoded surrogates included), or the size of
// `text` when all of it is UTF-8.
std::size_t utf8_valid_up_to(std::string_view text);

}  // namespace quillon
