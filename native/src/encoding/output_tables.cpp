/*
 * Builds at compile time four legacy output tables, TCVN3, VNI Windows, VIQR and Windows-1258,
 * each holding one row per character with that character's bytes, and builds the indexes that look
 * rows up in both directions. Row shapes come first: each letter row's kind, vowel, tone column
 * and case follow from the fixed LETTER_ROWS order, and the Windows-1252 extras are appended after
 * them. Each table then turns every shape into bytes. From each table come the typed forms, which
 * are its bytes shown through the table's code page as UTF-8, and a reading index sorted by byte
 * string. Lookups by character use dense arrays for two ranges and binary search elsewhere, and
 * lookups by bytes try the longest byte string first.
 */
#include "encoding/output_tables.h"

#include <algorithm>
#include <string>

#include "text/utf.h"

namespace quillon {
namespace {

// The 186 letter rows in table order: the ASCII letters A a ... Z z, each vowel
// followed by its toned rows (sắc, huyền, hỏi, ngã, nặng; capital, then small),
// each marked vowel as a group of twelve after its base vowel (â ă after a, ê after
// e, ô ơ after o, ư after u), and Đ đ after d.
constexpr std::u32string_view LETTER_ROWS =
    U"AaÁáÀàẢảÃãẠạÂâẤấẦầẨẩẪẫẬậĂăẮắẰằẲẳẴẵẶặBbCcDdĐđEeÉéÈèẺẻẼẽẸẹÊêẾếỀềỂểỄễỆệ"
    U"FfGgHhIiÍíÌìỈỉĨĩỊịJjKkLlMmNnOoÓóÒòỎỏÕõỌọÔôỐốỒồỔổỖỗỘộƠơỚớỜờỞởỠỡỢợ"
    U"PpQqRrSsTtUuÚúÙùỦủŨũỤụƯưỨứỪừỬửỮữỰựVvWwXxYyÝýỲỳỶỷỸỹỴỵZz";
// build_row_shapes takes each row's character from this string by index, so the order of its add
// calls must follow the string letter for letter. Only the count is checked by the compiler.
static_assert(LETTER_ROWS.size() == OUTPUT_LETTER_ROWS);

// Indexes VOWELS, so this order must follow the order of that array's entries. VOWEL_KINDS gives
// its size.
enum VowelKind : std::uint8_t {
    VOWEL_A,
    VOWEL_A_CIRCUMFLEX,
    VOWEL_A_BREVE,
    VOWEL_E,
    VOWEL_E_CIRCUMFLEX,
    VOWEL_I,
    VOWEL_O,
    VOWEL_O_CIRCUMFLEX,
    VOWEL_O_HORN,
    VOWEL_U,
    VOWEL_U_HORN,
    VOWEL_Y,
    VOWEL_KINDS,
};

// Columns: 0 plain, then the tones sắc, huyền, hỏi, ngã, nặng.
constexpr int TONE_COLUMNS = 6;

// The bytes that each table gives one vowel kind. VIQR needs only the Latin letter and the mark
// here, since its tone marks are shared by all vowels. Windows-1258 writes a toned vowel as its
// base byte followed by a tone byte from CP1258_TONE_BYTES.
struct VowelBytes {
    char latin;      // the capital Latin letter it is built on
    char viqr_mark;  // '^', '(' or '+'; 0 for a plain vowel
    // The TCVN3 bytes of the untoned vowel, one for each case.
    std::uint8_t tcvn3_capital, tcvn3_small;
    std::array<std::uint8_t, 5> tcvn3_toned;  // one byte for both cases
    // The capital's bytes per column; every VNI small letter is its capital's
    // bytes, each raised by 0x20.
    std::array<std::string_view, TONE_COLUMNS> vni_capital;
    // The Windows-1258 byte of the untoned vowel in each case; vowel_row appends a tone as a
    // second byte.
    std::uint8_t cp1258_capital, cp1258_small;
};

// Kept as laid out by hand: one vowel per two lines, its fields in the order of VowelBytes.
// clang-format off
constexpr std::array<VowelBytes, VOWEL_KINDS> VOWELS = {{
    {'A', 0, 0x41, 0x61, {0xB8, 0xB5, 0xB6, 0xB7, 0xB9},
     {"A", "A\xD9", "A\xD8", "A\xDB", "A\xD5", "A\xCF"}, 0x41, 0x61},
    {'A', '^', 0xA2, 0xA9, {0xCA, 0xC7, 0xC8, 0xC9, 0xCB},
     {"A\xC2", "A\xC1", "A\xC0", "A\xC5", "A\xC3", "A\xC4"}, 0xC2, 0xE2},
    {'A', '(', 0xA1, 0xA8, {0xBE, 0xBB, 0xBC, 0xBD, 0xC6},
     {"A\xCA", "A\xC9", "A\xC8", "A\xDA", "A\xDC", "A\xCB"}, 0xC3, 0xE3},
    {'E', 0, 0x45, 0x65, {0xD0, 0xCC, 0xCE, 0xCF, 0xD1},
     {"E", "E\xD9", "E\xD8", "E\xDB", "E\xD5", "E\xCF"}, 0x45, 0x65},
    {'E', '^', 0xA3, 0xAA, {0xD5, 0xD2, 0xD3, 0xD4, 0xD6},
     {"E\xC2", "E\xC1", "E\xC0", "E\xC5", "E\xC3", "E\xC4"}, 0xCA, 0xEA},
    {'I', 0, 0x49, 0x69, {0xDD, 0xD7, 0xD8, 0xDC, 0xDE},
     {"I", "\xCD", "\xCC", "\xC6", "\xD3", "\xD2"}, 0x49, 0x69},
    {'O', 0, 0x4F, 0x6F, {0xE3, 0xDF, 0xE1, 0xE2, 0xE4},
     {"O", "O\xD9", "O\xD8", "O\xDB", "O\xD5", "O\xCF"}, 0x4F, 0x6F},
    {'O', '^', 0xA4, 0xAB, {0xE8, 0xE5, 0xE6, 0xE7, 0xE9},
     {"O\xC2", "O\xC1", "O\xC0", "O\xC5", "O\xC3", "O\xC4"}, 0xD4, 0xF4},
    {'O', '+', 0xA5, 0xAC, {0xED, 0xEA, 0xEB, 0xEC, 0xEE},
     {"\xD4", "\xD4\xD9", "\xD4\xD8", "\xD4\xDB", "\xD4\xD5", "\xD4\xCF"}, 0xD5, 0xF5},
    {'U', 0, 0x55, 0x75, {0xF3, 0xEF, 0xF1, 0xF2, 0xF4},
     {"U", "U\xD9", "U\xD8", "U\xDB", "U\xD5", "U\xCF"}, 0x55, 0x75},
    {'U', '+', 0xA6, 0xAD, {0xF8, 0xF5, 0xF6, 0xF7, 0xF9},
     {"\xD6", "\xD6\xD9", "\xD6\xD8", "\xD6\xDB", "\xD6\xD5", "\xD6\xCF"}, 0xDD, 0xFD},
    {'Y', 0, 0x59, 0x79, {0xFD, 0xFA, 0xFB, 0xFC, 0xFE},
     {"Y", "Y\xD9", "Y\xD8", "Y\xDB", "Y\xD5", "\xCE"}, 0x59, 0x79},
}};
// clang-format on

constexpr std::array<std::uint8_t, 5> CP1258_TONE_BYTES = {0xEC, 0xCC, 0xD2, 0xDE, 0xF2};
// Indexed by tone column minus one and appended after the letter and any vowel mark; for example,
// the small A_CIRCUMFLEX row in column 1 (ấ) is typed "a^'" in VIQR.
constexpr std::array<char, 5> VIQR_TONE_MARKS = {'\'', '`', '?', '~', '.'};

// Đ and đ per table: TCVN3, VNI Windows, VIQR, Windows-1258.
constexpr std::array<std::string_view, 4> STROKE_D_CAPITAL = {"\xA7", "\xD1", "DD", "\xD0"};
// Both arrays are indexed by the numeric value of LegacyTable, so their entries must stay in that
// enum's order.
constexpr std::array<std::string_view, 4> STROKE_D_SMALL = {"\xAE", "\xF1", "dd", "\xF0"};

// Latin rows and Windows-1252 extras get the same single byte in every table; only StrokeD and
// Vowel rows differ from table to table.
enum class RowKind : std::uint8_t { Latin, Vowel, StrokeD, Windows1252Extra };

// What a row is, before any table gives it bytes.
struct RowShape {
    char32_t character = 0;
    // Selects how build_output_table fills the row.
    RowKind kind = RowKind::Latin;
    std::uint8_t vowel = 0;   // VowelKind, for vowel rows
    std::uint8_t column = 0;  // 0 plain, 1..5 the tones
    bool capital = false;
    std::uint8_t byte = 0;  // the ASCII letter, or the Windows-1252 byte 0x80..0x9F
};

using RowShapes = std::array<RowShape, OUTPUT_TABLE_ROWS>;

// Maps a capital letter to its plain VowelKind, or -1 for a consonant. 'D' gives -1, so it gets
// two Latin rows, and the stroke rows are added separately.
constexpr int plain_vowel_of(char capital) {
    switch (capital) {
        case 'A': return VOWEL_A;
        case 'E': return VOWEL_E;
        case 'I': return VOWEL_I;
        case 'O': return VOWEL_O;
        case 'U': return VOWEL_U;
        case 'Y': return VOWEL_Y;
        default: return -1;
    }
}

// Rows are added in the exact order of LETTER_ROWS, since `add` takes the character at the current
// index.
constexpr RowShapes build_row_shapes() {
    RowShapes rows{};
    std::size_t n = 0;
    // The byte field holds the ASCII letter in the row's case: capital 'A' is 0x41 and small 'a'
    // is 0x41 + 0x20 = 0x61. A negative vowel is stored as 0, which is read only for Vowel rows.
    auto add = [&](RowKind kind, int vowel, int column, bool capital, char latin) {
        rows[n] = {LETTER_ROWS[n],
                   kind,
                   static_cast<std::uint8_t>(vowel < 0 ? 0 : vowel),
                   static_cast<std::uint8_t>(column),
                   capital,
                   static_cast<std::uint8_t>(capital ? latin : latin + 0x20)};
        ++n;
    };
    // Adds a capital row, then a small row, for each column from `first_column`. Base vowels start
    // at column 1 because the letter loop already added their plain pair; marked vowels start at
    // column 0 and so give twelve rows each.
    auto add_vowel_columns = [&](int vowel, int first_column) {
        for (int column = first_column; column < TONE_COLUMNS; ++column) {
            add(RowKind::Vowel, vowel, column, true, VOWELS[vowel].latin);
            add(RowKind::Vowel, vowel, column, false, VOWELS[vowel].latin);
        }
    };
    for (char latin = 'A'; latin <= 'Z'; ++latin) {
        const int vowel = plain_vowel_of(latin);
        const RowKind kind = vowel < 0 ? RowKind::Latin : RowKind::Vowel;
        add(kind, vowel, 0, true, latin);
        add(kind, vowel, 0, false, latin);
        // For 'A' this adds A and a, then the ten toned rows from Á á to Ạ ạ.
        if (vowel >= 0) add_vowel_columns(vowel, 1);
        // The marked vowels follow their base vowel, in this order.
        if (latin == 'A') add_vowel_columns(VOWEL_A_CIRCUMFLEX, 0), add_vowel_columns(VOWEL_A_BREVE, 0);
        if (latin == 'E') add_vowel_columns(VOWEL_E_CIRCUMFLEX, 0);
        if (latin == 'O') add_vowel_columns(VOWEL_O_CIRCUMFLEX, 0), add_vowel_columns(VOWEL_O_HORN, 0);
        if (latin == 'U') add_vowel_columns(VOWEL_U_HORN, 0);
        if (latin == 'D') add(RowKind::StrokeD, -1, 0, true, 'D'), add(RowKind::StrokeD, -1, 0, false, 'D');
    }
    // A throw reached during constant evaluation keeps ROW_SHAPES from compiling, so a wrong row
    // count stops the build.
    if (n != OUTPUT_LETTER_ROWS) throw "the letter rows do not match their construction";
    // Then comes one row for each byte from 0x80 to 0x9F that CP1252_C1_TABLE maps to a different
    // character. The row's byte is that same byte in every table.
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const char32_t character = CP1252_C1_TABLE[byte - 0x80];
        if (character == static_cast<char32_t>(byte)) continue;  // a byte Windows-1252 leaves free
        rows[n++] = {character, RowKind::Windows1252Extra, 0, 0, false, static_cast<std::uint8_t>(byte)};
    }
    // The extras must exactly fill the rows left after the letters.
    if (n != OUTPUT_TABLE_ROWS) throw "the table has the wrong number of rows";
    return rows;
}

constexpr RowShapes ROW_SHAPES = build_row_shapes();

// Appends bytes to a row under construction and advances its length; each row starts with only its
// character set.
struct ByteSink {
    OutputRow row;
    constexpr void push(std::uint8_t byte) { row.bytes[row.length++] = static_cast<char>(byte); }
    constexpr void push(std::string_view bytes) {
        for (char byte : bytes) push(static_cast<std::uint8_t>(byte));
    }
};

// The small form of a capital byte is 0x20 higher: for VNI, the capital bytes "A\xD9" become the
// small bytes "a\xF9".
constexpr std::uint8_t case_byte(std::uint8_t capital_byte, bool capital) {
    return capital ? capital_byte : static_cast<std::uint8_t>(capital_byte + 0x20);
}

// TCVN3 emits one byte, and for a toned column that byte is shared by both cases. VNI shifts every
// capital byte by case. VIQR spells the letter, the vowel mark and then the tone mark.
// Windows-1258 emits the base byte, then the tone byte.
constexpr OutputRow vowel_row(LegacyTable table, const RowShape& shape) {
    const VowelBytes& vowel = VOWELS[shape.vowel];
    ByteSink sink{{shape.character, {}, 0}};
    switch (table) {
        case LegacyTable::Tcvn3:
            if (shape.column > 0)
                sink.push(vowel.tcvn3_toned[shape.column - 1]);
            else
                sink.push(shape.capital ? vowel.tcvn3_capital : vowel.tcvn3_small);
            break;
        case LegacyTable::VniWindows:
            for (char byte : vowel.vni_capital[shape.column]) {
                sink.push(case_byte(static_cast<std::uint8_t>(byte), shape.capital));
            }
            break;
        case LegacyTable::Viqr:
            sink.push(shape.byte);
            if (vowel.viqr_mark != 0) sink.push(static_cast<std::uint8_t>(vowel.viqr_mark));
            if (shape.column > 0) sink.push(static_cast<std::uint8_t>(VIQR_TONE_MARKS[shape.column - 1]));
            break;
        case LegacyTable::Windows1258:
            sink.push(shape.capital ? vowel.cp1258_capital : vowel.cp1258_small);
            if (shape.column > 0) sink.push(CP1258_TONE_BYTES[shape.column - 1]);
            break;
    }
    return sink.row;
}

// Latin rows and Windows-1252 extras push their own byte, so ASCII letters and the extras have the
// same bytes in all four tables.
constexpr OutputTable build_output_table(LegacyTable table) {
    OutputTable rows{};
    for (std::size_t i = 0; i < OUTPUT_TABLE_ROWS; ++i) {
        const RowShape& shape = ROW_SHAPES[i];
        ByteSink sink{{shape.character, {}, 0}};
        switch (shape.kind) {
            case RowKind::Latin:
            case RowKind::Windows1252Extra: sink.push(shape.byte); break;
            case RowKind::StrokeD: {
                // Relies on LegacyTable values running from 0 to 3 in the order of the STROKE_D
                // arrays.
                const auto index = static_cast<std::size_t>(table);
                sink.push(shape.capital ? STROKE_D_CAPITAL[index] : STROKE_D_SMALL[index]);
                break;
            }
            case RowKind::Vowel: sink.row = vowel_row(table, shape); break;
        }
        rows[i] = sink.row;
    }
    return rows;
}

// --- The row of a character: dense for the two ranges that hold the letters,
// binary search for the few Windows-1252 extras beyond them.

constexpr std::uint8_t NO_ROW = 0xFF;
// Characters below 0x200, and those from 0x1EA0 to 0x1EFF, get dense arrays. Every other row
// character is found by binary search.
constexpr char32_t LATIN_END = 0x200;
constexpr char32_t VIETNAMESE_BEGIN = 0x1EA0, VIETNAMESE_END = 0x1F00;

struct CharRow {
    char32_t character;
    std::uint8_t row;
};

// Dense slots hold a row index or NO_ROW (0xFF), so every row index must stay below 0xFF.
struct RowLookup {
    std::array<std::uint8_t, LATIN_END> latin{};
    std::array<std::uint8_t, VIETNAMESE_END - VIETNAMESE_BEGIN> vietnamese{};
    std::array<CharRow, OUTPUT_TABLE_ROWS> sorted{};
};

constexpr RowLookup build_row_lookup() {
    RowLookup lookup{};
    for (auto& slot : lookup.latin) slot = NO_ROW;
    for (auto& slot : lookup.vietnamese) slot = NO_ROW;
    // Backwards, so that the first row holding a character is the one kept.
    for (std::size_t i = OUTPUT_TABLE_ROWS; i-- > 0;) {
        const char32_t c = ROW_SHAPES[i].character;
        const auto row = static_cast<std::uint8_t>(i);
        if (c < LATIN_END)
            lookup.latin[c] = row;
        else if (c >= VIETNAMESE_BEGIN && c < VIETNAMESE_END)
            lookup.vietnamese[c - VIETNAMESE_BEGIN] = row;
        // `sorted` holds every row, including those that the dense arrays already cover.
        lookup.sorted[i] = {c, row};
    }
    // Ties are broken by row, so lower_bound on a character finds its lowest row, which is the
    // same row the dense arrays keep.
    std::sort(lookup.sorted.begin(), lookup.sorted.end(), [](const CharRow& a, const CharRow& b) {
        return a.character != b.character ? a.character < b.character : a.row < b.row;
    });
    return lookup;
}

constexpr RowLookup ROW_LOOKUP = build_row_lookup();

// --- Typed forms: the UTF-8 of each row's bytes shown through its code page.

struct TypedForm {
    std::array<char, 9> utf8{};  // at most 3 bytes, each at most 3 UTF-8 bytes
    std::uint8_t length = 0;

    constexpr void append(char32_t c) {
        char bytes[4]{};
        const std::size_t size = encode_utf8(c, bytes);
        for (std::size_t i = 0; i < size; ++i) utf8[length++] = bytes[i];
    }
};

using TypedForms = std::array<TypedForm, OUTPUT_TABLE_ROWS>;

// Each row byte becomes the character that the table's code page shows for it, so typed_form
// returns text whose characters stand for those bytes in that page.
constexpr TypedForms build_typed_forms(LegacyTable table, const OutputTable& rows) {
    TypedForms forms{};
    for (std::size_t i = 0; i < OUTPUT_TABLE_ROWS; ++i) {
        for (char byte : rows[i].byte_string()) {
            forms[i].append(code_page_to_char(code_page_of(table), static_cast<std::uint8_t>(byte)));
        }
    }
    return forms;
}

// --- Reading: every row keyed by its byte string, longer strings apart from
// shorter ones by the length in the key's top byte.

struct BytesRow {
    std::uint32_t key;
    std::uint8_t row;
};

// The length goes in bits 24 to 31, then the first byte in bits 16 to 23, the second in 8 to 15
// and the third in 0 to 7, so only up to three bytes fit. For example, "a^" gives 0x02000000 |
// 0x610000 | 0x5E00 = 0x02615E00. Strings of different lengths never share a key.
constexpr std::uint32_t bytes_key(std::string_view bytes) {
    std::uint32_t key = static_cast<std::uint32_t>(bytes.size()) << 24;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        key |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << (16 - 8 * i);
    }
    return key;
}

// `longest` is the greatest row length in the table, and it bounds the search in longest_row_at.
struct ReadingIndex {
    std::array<BytesRow, OUTPUT_TABLE_ROWS> sorted{};
    std::uint8_t longest = 0;
};

constexpr ReadingIndex build_reading_index(const OutputTable& rows) {
    ReadingIndex index{};
    for (std::size_t i = 0; i < OUTPUT_TABLE_ROWS; ++i) {
        index.sorted[i] = {bytes_key(rows[i].byte_string()), static_cast<std::uint8_t>(i)};
        index.longest = std::max(index.longest, rows[i].length);
    }
    // Rows with equal bytes end up next to each other in row order, as with TCVN3 toned capitals
    // and small letters that share a byte. longest_row_at takes the last row of such a run.
    std::sort(index.sorted.begin(), index.sorted.end(),
              [](const BytesRow& a, const BytesRow& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; });
    return index;
}

struct TableIndex {
    TypedForms typed;
    ReadingIndex reading;
};

constexpr TableIndex build_table_index(LegacyTable table, const OutputTable& rows) {
    return {build_typed_forms(table, rows), build_reading_index(rows)};
}

// Each table is computed at compile time, and TABLE_INDEXES is derived from these.
constexpr OutputTable TCVN3_ROWS = build_output_table(LegacyTable::Tcvn3);
constexpr OutputTable VNI_WINDOWS_ROWS = build_output_table(LegacyTable::VniWindows);
constexpr OutputTable VIQR_ROWS = build_output_table(LegacyTable::Viqr);
constexpr OutputTable WINDOWS_1258_ROWS = build_output_table(LegacyTable::Windows1258);

// In LegacyTable order.
constexpr std::array<TableIndex, 4> TABLE_INDEXES = {
    build_table_index(LegacyTable::Tcvn3, TCVN3_ROWS),
    build_table_index(LegacyTable::VniWindows, VNI_WINDOWS_ROWS),
    build_table_index(LegacyTable::Viqr, VIQR_ROWS),
    build_table_index(LegacyTable::Windows1258, WINDOWS_1258_ROWS),
};

// Indexes TABLE_INDEXES by the enum value, so `table` must be one of the four LegacyTable values.
const TableIndex& index_of(LegacyTable table) { return TABLE_INDEXES[static_cast<std::size_t>(table)]; }

}  // namespace

// constinit requires these to be initialized before any dynamic initialization runs, so other
// translation units may read them during their own static initialization.
constinit const OutputTable TCVN3_OUTPUT_TABLE = TCVN3_ROWS;
constinit const OutputTable VNI_WINDOWS_OUTPUT_TABLE = VNI_WINDOWS_ROWS;
constinit const OutputTable VIQR_OUTPUT_TABLE = VIQR_ROWS;
constinit const OutputTable WINDOWS_1258_OUTPUT_TABLE = WINDOWS_1258_ROWS;

// Windows1258, and any value not named before it, falls through to the Windows-1258 table.
const OutputTable& output_table(LegacyTable table) {
    switch (table) {
        case LegacyTable::Tcvn3: return TCVN3_OUTPUT_TABLE;
        case LegacyTable::VniWindows: return VNI_WINDOWS_OUTPUT_TABLE;
        case LegacyTable::Viqr: return VIQR_OUTPUT_TABLE;
        case LegacyTable::Windows1258: break;
    }
    return WINDOWS_1258_OUTPUT_TABLE;
}

// A character in a dense range that no row holds returns none without a search; other characters
// go to a binary search over all rows. 'A' (0x41) is dense and maps to row 0, the first character
// of LETTER_ROWS.
std::optional<std::size_t> output_row_of(char32_t character) {
    std::uint8_t row = NO_ROW;
    if (character < LATIN_END) {
        row = ROW_LOOKUP.latin[character];
    } else if (character >= VIETNAMESE_BEGIN && character < VIETNAMESE_END) {
        row = ROW_LOOKUP.vietnamese[character - VIETNAMESE_BEGIN];
    } else {
        const auto& sorted = ROW_LOOKUP.sorted;
        const auto found = std::lower_bound(sorted.begin(), sorted.end(), character,
                                            [](const CharRow& entry, char32_t c) { return entry.character < c; });
        if (found != sorted.end() && found->character == character) row = found->row;
    }
    if (row == NO_ROW) return std::nullopt;
    return row;
}

// The view points into tables with static storage and stays valid for the life of the program;
// `row` must be below OUTPUT_TABLE_ROWS.
std::string_view typed_form(LegacyTable table, std::size_t row) {
    const TypedForm& form = index_of(table).typed[row];
    return {form.utf8.data(), form.length};
}

// Tries lengths from the longest possible down to 1 and returns the first one that some row's
// bytes match. In VIQR, "a^x" tries length 3 and finds no row, then length 2 matches "a^" as â,
// returning â with length 2.
std::optional<RowMatch> longest_row_at(LegacyTable table, std::string_view bytes) {
    const ReadingIndex& index = index_of(table).reading;
    const auto& sorted = index.sorted;
    for (std::size_t length = std::min<std::size_t>(index.longest, bytes.size()); length > 0; --length) {
        const std::uint32_t key = bytes_key(bytes.substr(0, length));
        // The last entry of an equal run is the latest row with these bytes.
        const auto after = std::upper_bound(sorted.begin(), sorted.end(), key,
                                            [](std::uint32_t k, const BytesRow& entry) { return k < entry.key; });
        // upper_bound lands just past the run of equal keys, so the entry before it is the run's
        // highest row. For TCVN3 toned letters, that is the small letter, which was added after
        // its capital.
        if (after != sorted.begin() && std::prev(after)->key == key) return RowMatch{std::prev(after)->row, length};
    }
    return std::nullopt;
}

}  // namespace quillon
