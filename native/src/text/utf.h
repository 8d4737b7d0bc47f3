// Conversions between the program's three text forms: UTF-8 at module
// boundaries, Unicode scalar values inside the engine, UTF-16 for Windows.
// Malformed input never fails: each bad sequence becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

std::u16string u32_to_utf16(std::u32string_view text);
void append_utf16(std::u16string& out, char32_t c);
std::u16string utf8_to_utf16(std::string_view text);
std::u32string utf16_to_u32(std::u16string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// Decodes one scalar value from the front of `text`, advancing `pos`.
char32_t next_utf8(std::string_view text, std::size_t& pos);

}  // namespace quillon
