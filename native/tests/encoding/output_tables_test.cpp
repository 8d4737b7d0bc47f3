// The four legacy tables against the way their rows are built: one shared
// character column, the row counts by byte length, the C1 rows, and every
// letter's bytes checked against its decomposition into base, mark and tone.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "encoding/code_pages.h"
#include "encoding/normalization.h"
#include "encoding/output_tables.h"
#include "text/utf.h"

namespace quillon {
namespace {

constexpr LegacyTable ALL_TABLES[] = {LegacyTable::Tcvn3, LegacyTable::VniWindows, LegacyTable::Viqr,
                                      LegacyTable::Windows1258};

// Renders bytes as space-separated pairs of uppercase hex digits, so "A\xD9" becomes "41 D9";
// empty input gives an empty string.
std::string hex(std::string_view bytes) {
    std::string out;
    for (char byte : bytes) {
        static const char digits[] = "0123456789ABCDEF";
        if (!out.empty()) out.push_back(' ');
        out.push_back(digits[static_cast<unsigned char>(byte) >> 4]);
        out.push_back(digits[static_cast<unsigned char>(byte) & 0xF]);
    }
    return out;
}

// Row i holds the same character in all four tables, no character appears twice, and
// output_row_of(c) gives back i, so a row index found through any table is valid in every other.
TEST(OutputTables, ShareOneCharacterColumnWithEachCharacterOnce) {
    std::set<char32_t> seen;
    for (std::size_t i = 0; i < OUTPUT_TABLE_ROWS; ++i) {
        const char32_t c = TCVN3_OUTPUT_TABLE[i].character;
        EXPECT_TRUE(seen.insert(c).second) << "row " << i;
        for (LegacyTable table : ALL_TABLES) EXPECT_EQ(output_table(table)[i].character, c) << "row " << i;
        EXPECT_EQ(output_row_of(c), i);
    }
}

// A and Â and Ă each take 12 rows, a capital and a small letter for the plain form and each of
// five tones, so 36 rows plus Bb make 38. The last letters span rows 170 to 185, putting
// OUTPUT_LETTER_ROWS at 186.
TEST(OutputTables, RowOrderFollowsTheAlphabetWithTonedAndMarkedGroups) {
    std::string first_rows;
    for (std::size_t i = 0; i < 38; ++i) append_utf8(first_rows, TCVN3_OUTPUT_TABLE[i].character);
    EXPECT_EQ(first_rows, "AaÁáÀàẢảÃãẠạÂâẤấẦầẨẩẪẫẬậĂăẮắẰằẲẳẴẵẶặBb");
    std::string last_letters;
    for (std::size_t i = 170; i < OUTPUT_LETTER_ROWS; ++i) append_utf8(last_letters, TCVN3_OUTPUT_TABLE[i].character);
    EXPECT_EQ(last_letters, "XxYyÝýỲỳỶỷỸỹỴỵZz");
    // Bb, Cc and Dd take rows 36 to 41, so Đ and đ follow at 42 and 43.
    EXPECT_EQ(TCVN3_OUTPUT_TABLE[42].character, U'Đ');
    EXPECT_EQ(TCVN3_OUTPUT_TABLE[43].character, U'đ');
}

// After the letters, every table lists the 27 Windows-1252 bytes from 0x80 to 0x9F that the page
// defines, skipping the five free ones, each as its own single byte. That gives 186 + 27 = 213
// rows in all.
TEST(OutputTables, CloseWithTheWindows1252ExtrasInByteOrder) {
    const std::set<int> free_bytes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    std::size_t row = OUTPUT_LETTER_ROWS;
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        if (free_bytes.count(byte)) continue;
        for (LegacyTable table : ALL_TABLES) {
            const OutputRow& r = output_table(table)[row];
            EXPECT_EQ(r.character, cp1252_to_char(static_cast<std::uint8_t>(byte)));
            EXPECT_EQ(r.byte_string(), std::string(1, static_cast<char>(byte)));
        }
        ++row;
    }
    EXPECT_EQ(row, OUTPUT_TABLE_ROWS);
}

TEST(OutputTables, CountRowsByByteLength) {
    struct Expected {
        LegacyTable table;
        int one, two, three;
    };
    for (const Expected& e :
         {Expected{LegacyTable::Tcvn3, 213, 0, 0}, Expected{LegacyTable::VniWindows, 97, 116, 0},
          Expected{LegacyTable::Windows1258, 93, 120, 0}, Expected{LegacyTable::Viqr, 79, 74, 60}}) {
        // Indexed by row length; slot 0 stays unused, and the three counts in each table add up to
        // the 213 rows.
        int counts[4] = {};
        for (const OutputRow& row : output_table(e.table)) ++counts[row.length];
        EXPECT_EQ(counts[1], e.one) << static_cast<int>(e.table);
        EXPECT_EQ(counts[2], e.two) << static_cast<int>(e.table);
        EXPECT_EQ(counts[3], e.three) << static_cast<int>(e.table);
    }
}

// A letter split into base, mark and tone by canonical decomposition, and the
// VIQR spelling and Windows-1258 bytes that follow from them.
struct LetterParts {
    char base;
    char viqr_mark = 0;
    char viqr_tone = 0;
    // Set only for Đ and đ, whose VIQR spelling doubles the base letter.
    bool stroke = false;
};

// Decomposes one letter and sorts its code points into base, mark and tone, whatever order the
// decomposition puts them in: ệ decomposes as e, dot below, circumflex, yet gives mark '^' and
// tone '.'. Any other mark fails the test.
LetterParts parts_of(char32_t letter) {
    if (letter == U'Đ') return {'D', 0, 0, true};
    if (letter == U'đ') return {'d', 0, 0, true};
    const std::u32string nfd = utf8_to_u32(canonical_decomposition(u32_to_utf8(std::u32string(1, letter))));
    // The first code point of a Vietnamese letter's decomposition is an ASCII letter, so narrowing
    // it to char keeps it whole.
    LetterParts parts{static_cast<char>(nfd[0])};
    for (std::size_t i = 1; i < nfd.size(); ++i) {
        switch (nfd[i]) {
            case 0x0302: parts.viqr_mark = '^'; break;
            case 0x0306: parts.viqr_mark = '('; break;
            case 0x031B: parts.viqr_mark = '+'; break;
            case 0x0301: parts.viqr_tone = '\''; break;
            case 0x0300: parts.viqr_tone = '`'; break;
            case 0x0309: parts.viqr_tone = '?'; break;
            case 0x0303: parts.viqr_tone = '~'; break;
            case 0x0323: parts.viqr_tone = '.'; break;
            default: ADD_FAILURE() << "unexpected mark " << std::hex << static_cast<unsigned>(nfd[i]);
        }
    }
    return parts;
}

// Expected spelling is base, doubled base for đ, mark, then tone: ấ gives a, ^ and ', which is 61
// 5E 27.
TEST(OutputTables, ViqrSpellsEachLetterAsBaseMarkAndTone) {
    for (std::size_t i = 0; i < OUTPUT_LETTER_ROWS; ++i) {
        const LetterParts parts = parts_of(VIQR_OUTPUT_TABLE[i].character);
        std::string expected(1, parts.base);
        if (parts.stroke) expected.push_back(parts.base);
        if (parts.viqr_mark) expected.push_back(parts.viqr_mark);
        if (parts.viqr_tone) expected.push_back(parts.viqr_tone);
        EXPECT_EQ(VIQR_OUTPUT_TABLE[i].byte_string(), expected) << "row " << i;
    }
}

// For example, ấ is E2 EC: 0xE2 shows as â and 0xEC as a combining acute, and composing the two
// gives ấ back.
TEST(OutputTables, Windows1258ShowsEachLetterAsItsDecomposition) {
    // Through the Windows-1258 map every letter is the precomposed base it has
    // in the code page followed by a combining tone, which composes back to it.
    for (std::size_t i = 0; i < OUTPUT_LETTER_ROWS; ++i) {
        const OutputRow& row = WINDOWS_1258_OUTPUT_TABLE[i];
        std::string shown;
        for (char byte : row.byte_string()) append_utf8(shown, cp1258_to_char(static_cast<std::uint8_t>(byte)));
        std::string letter;
        append_utf8(letter, row.character);
        EXPECT_EQ(canonical_composition(shown), letter) << "row " << i;
        EXPECT_EQ(canonical_decomposition(shown), canonical_decomposition(letter)) << "row " << i;
    }
}

TEST(OutputTables, LegacyBytesOfSampleLetters) {
    struct Case {
        char32_t letter;
        LegacyTable table;
        std::string bytes;
    };
    const Case cases[] = {
        {U'a', LegacyTable::Tcvn3, "61"},          {U'Á', LegacyTable::Tcvn3, "B8"},
        {U'á', LegacyTable::Tcvn3, "B8"},          {U'Â', LegacyTable::Tcvn3, "A2"},
        {U'â', LegacyTable::Tcvn3, "A9"},          {U'ặ', LegacyTable::Tcvn3, "C6"},
        {U'Ê', LegacyTable::Tcvn3, "A3"},          {U'ĩ', LegacyTable::Tcvn3, "DC"},
        {U'Ơ', LegacyTable::Tcvn3, "A5"},          {U'ợ', LegacyTable::Tcvn3, "EE"},
        {U'ư', LegacyTable::Tcvn3, "AD"},          {U'Ỹ', LegacyTable::Tcvn3, "FC"},
        {U'Đ', LegacyTable::Tcvn3, "A7"},          {U'đ', LegacyTable::Tcvn3, "AE"},
        {U'Ô', LegacyTable::Tcvn3, "A4"},          {U'Á', LegacyTable::VniWindows, "41 D9"},
        {U'á', LegacyTable::VniWindows, "61 F9"},  {U'Ẫ', LegacyTable::VniWindows, "41 C3"},
        {U'ẳ', LegacyTable::VniWindows, "61 FA"},  {U'Ì', LegacyTable::VniWindows, "CC"},
        {U'ỉ', LegacyTable::VniWindows, "E6"},     {U'Ơ', LegacyTable::VniWindows, "D4"},
        {U'ờ', LegacyTable::VniWindows, "F4 F8"},  {U'Ự', LegacyTable::VniWindows, "D6 CF"},
        {U'ỵ', LegacyTable::VniWindows, "EE"},     {U'Ỳ', LegacyTable::VniWindows, "59 D8"},
        {U'Đ', LegacyTable::VniWindows, "D1"},     {U'đ', LegacyTable::VniWindows, "F1"},
        {U'ễ', LegacyTable::VniWindows, "65 E3"},  {U'ấ', LegacyTable::Windows1258, "E2 EC"},
        {U'Ặ', LegacyTable::Windows1258, "C3 F2"}, {U'ý', LegacyTable::Windows1258, "79 EC"},
        {U'Ư', LegacyTable::Windows1258, "DD"},    {U'ữ', LegacyTable::Windows1258, "FD DE"},
        {U'Đ', LegacyTable::Windows1258, "D0"},    {U'ấ', LegacyTable::Viqr, "61 5E 27"},
        {U'Ợ', LegacyTable::Viqr, "4F 2B 2E"},     {U'ừ', LegacyTable::Viqr, "75 2B 60"},
        {U'Đ', LegacyTable::Viqr, "44 44"},
    };
    for (const Case& c : cases) {
        // ASSERT guards the dereference below for sample letters that might have no row.
        const auto row = output_row_of(c.letter);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(hex(output_table(c.table)[*row].byte_string()), c.bytes)
            << "U+" << std::hex << static_cast<unsigned>(c.letter) << " in table " << static_cast<int>(c.table);
    }
}

// Walks the letter rows in capital and small pairs. The pair shares bytes exactly when the letter
// carries a tone: Á and á are both B8, while Â and â are A2 and A9.
TEST(OutputTables, TcvnTonedCapitalsShareTheirSmallLettersByte) {
    for (std::size_t i = 0; i + 1 < OUTPUT_LETTER_ROWS; i += 2) {
        const OutputRow& capital = TCVN3_OUTPUT_TABLE[i];
        const OutputRow& small = TCVN3_OUTPUT_TABLE[i + 1];
        const bool toned = !parts_of(capital.character).stroke && parts_of(capital.character).viqr_tone != 0;
        EXPECT_EQ(capital.byte_string() == small.byte_string(), toned) << "row " << i;
    }
}

TEST(CodePages, ShowBytesAsTheirCharacters) {
    EXPECT_EQ(cp1252_to_char(0x41), U'A');
    EXPECT_EQ(cp1252_to_char(0x80), U'€');
    // 0x81 is undefined in Windows-1252 and shows as the code point of the same value.
    EXPECT_EQ(cp1252_to_char(0x81), char32_t{0x81});
    EXPECT_EQ(cp1252_to_char(0x9F), U'Ÿ');
    EXPECT_EQ(cp1252_to_char(0xC3), U'Ã');
    EXPECT_EQ(cp1252_to_char(0xFE), U'þ');
    EXPECT_EQ(cp1258_to_char(0xC3), U'Ă');
    // In Windows-1258 some bytes show as combining marks rather than letters.
    EXPECT_EQ(cp1258_to_char(0xEC), char32_t{0x0301});
    EXPECT_EQ(cp1258_to_char(0xFE), U'₫');
    EXPECT_EQ(cp1258_to_char(0x8A), U'Š');
    EXPECT_EQ(cp1258_to_char(0xFF), U'ÿ');
}

TEST(CodePages, FindTheByteOfACharacter) {
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1252, U'€'), 0x80);
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1252, char32_t{0x8D}), 0x8D);
    // U+0080 has no byte, because byte 0x80 already shows as €.
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1252, char32_t{0x80}), std::nullopt);  // C1 control shown nowhere
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1252, U'ư'), std::nullopt);
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1258, U'ư'), 0xFD);
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1258, U'Ã'), std::nullopt);  // 0xC3 is Ă there
    EXPECT_EQ(code_page_byte_of(CodePage::Windows1258, U'ž'), 0x9E);
    // Every byte of both pages maps to a character that maps back to the same byte, so each page
    // is one-to-one over all 256 bytes.
    for (int byte = 0; byte < 256; ++byte) {
        for (CodePage page : {CodePage::Windows1252, CodePage::Windows1258}) {
            EXPECT_EQ(code_page_byte_of(page, code_page_to_char(page, static_cast<std::uint8_t>(byte))), byte);
        }
    }
}

}  // namespace
}  // namespace quillon
