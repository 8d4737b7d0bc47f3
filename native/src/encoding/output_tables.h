// The four legacy output tables (TCVN3, VNI Windows, VIQR, Windows-1258) and the
// indexes built from them once, at compile time: the row of a character, the
// typed form of a row, and the longest row that a byte string begins with.
//
// All four tables share one character column in one order, each character once;
// they differ only in their bytes. The order matters when reading back: of rows
// with equal bytes the later one wins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "encoding/code_pages.h"

namespace quillon {

struct OutputRow {
    char32_t character = 0;
    std::array<char, 3> bytes{};  // legacy bytes, the first `length` of them
    std::uint8_t length = 0;

    constexpr std::string_view byte_string() const { return {bytes.data(), length}; }
};

inline constexpr std::size_t OUTPUT_TABLE_ROWS = 213;
// Rows 0 to 185 are letters; the rest are the characters Windows-1252 puts in 0x80..0x9F.
inline constexpr std::size_t OUTPUT_LETTER_ROWS = 186;

using OutputTable = std::array<OutputRow, OUTPUT_TABLE_ROWS>;

extern const OutputTable TCVN3_OUTPUT_TABLE;
extern const OutputTable VNI_WINDOWS_OUTPUT_TABLE;
extern const OutputTable VIQR_OUTPUT_TABLE;
extern const OutputTable WINDOWS_1258_OUTPUT_TABLE;

enum class LegacyTable : std::uint8_t { Tcvn3, VniWindows, Viqr, Windows1258 };

const OutputTable& output_table(LegacyTable table);

// The code page through which the table's bytes are typed.
constexpr CodePage code_page_of(LegacyTable table) {
    return table == LegacyTable::Windows1258 ? CodePage::Windows1258 : CodePage::Windows1252;
}

// The row holding `character`: the same row in every table.
std::optional<std::size_t> output_row_of(char32_t character);

// The row's bytes as the characters of the table's code page, in UTF-8: what is
// typed for the row's character.
std::string_view typed_form(LegacyTable table, std::size_t row);

struct RowMatch {
    std::size_t row = 0;
    std::size_t length = 0;  // bytes of the row
};

// The longest row whose bytes begin `bytes`; of equally long ones the later row.
std::optional<RowMatch> longest_row_at(LegacyTable table, std::string_view bytes);

}  // namespace quillon
