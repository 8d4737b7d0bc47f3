// The Windows-1252 and Windows-1258 views of legacy bytes: the character that
// each single-byte code page shows for a byte. The program types a legacy byte
// as that character, so that an application using a legacy font shows the
// Vietnamese letter the byte stands for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quillon {

enum class CodePage : std::uint8_t { Windows1252, Windows1258 };

// The characters of the bytes 0x80 to 0x9F in Windows-1252, in byte order.
// The five bytes the code page leaves free show the C1 control of the same value
// (the WHATWG windows-1252 index).
inline constexpr std::array<char32_t, 32> CP1252_C1_TABLE = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CodePageSpecial {
    std::uint8_t byte;
    char32_t character;
};

// The bytes where Windows-1258 differs from ISO 8859-1 above 0x9F: its
// Vietnamese letters and the combining tone marks.
inline constexpr std::array<CodePageSpecial, 14> CP1258_SPECIALS = {{
    {0xC3, 0x0102},
    {0xCC, 0x0300},
    {0xD0, 0x0110},
    {0xD2, 0x0309},
    {0xD5, 0x01A0},
    {0xDD, 0x01AF},
    {0xDE, 0x0303},
    {0xE3, 0x0103},
    {0xEC, 0x0301},
    {0xF0, 0x0111},
    {0xF2, 0x0323},
    {0xF5, 0x01A1},
    {0xFD, 0x01B0},
    {0xFE, 0x20AB},
}};

constexpr char32_t cp1252_to_char(std::uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) return CP1252_C1_TABLE[byte - 0x80];
    return byte;
}

constexpr char32_t cp1258_to_char(std::uint8_t byte) {
    for (const CodePageSpecial& special : CP1258_SPECIALS) {
        if (special.byte == byte) return special.character;
    }
    return cp1252_to_char(byte);
}

constexpr char32_t code_page_to_char(CodePage page, std::uint8_t byte) {
    return page == CodePage::Windows1258 ? cp1258_to_char(byte) : cp1252_to_char(byte);
}

// The lowest byte that the code page shows as `character`; none when no byte does.
std::optional<std::uint8_t> code_page_byte_of(CodePage page, char32_t character);

}  // namespace quillon
