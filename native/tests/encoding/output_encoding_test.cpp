// Rendering words in each output encoding and reading the rendered form back.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "encoding/output_encoding.h"
#include "text/utf.h"

namespace quillon {
namespace {

using E = OutputEncoding;

// The four encodings that are rendered through a legacy table rather than as Unicode.
constexpr E TABLE_ENCODINGS[] = {E::Tcvn3, E::VniWindows, E::Viqr, E::Windows1258};
constexpr E ALL_ENCODINGS[] = {E::Unicode, E::UnicodeComposed, E::Tcvn3, E::VniWindows, E::Viqr, E::Windows1258};

// One rendering case: word is UTF-8 input, and typed is the expected output, with each legacy byte
// written as the character it shows as.
struct EncodeCase {
    std::string word;
    E encoding;
    std::string typed;
};

class EncodeOutput : public testing::TestWithParam<EncodeCase> {};

// The failure message names the encoding and the word so that a bad case can be found among the
// list.
TEST_P(EncodeOutput, TypesTheWordInTheEncoding) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(encode_output(c.word, c.encoding), c.typed) << output_encoding_name(c.encoding) << " " << c.word;
}

// Notable cases: TCVN3 gives ệ one byte while VNI uses e plus a byte, and VIQR spells marks and
// tones in ASCII. A lone combining acute has no row and turns into "#" rather than joining the a
// before it. A malformed byte becomes one "#" in Windows-1258 but passes through untouched in
// Unicode. UnicodeComposed writes the canonical decomposition, so ÿ becomes y plus U+0308, and đ,
// which has none, stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Words, EncodeOutput,
    testing::Values(
        // The same word everywhere.
        EncodeCase{"Việt", E::Unicode, "Việt"}, EncodeCase{"Việt", E::UnicodeComposed, "Vie\u0323\u0302t"},
        EncodeCase{"Việt", E::Tcvn3, "Vi\u00D6t"}, EncodeCase{"Việt", E::VniWindows, "Vie\u00E4t"},
        EncodeCase{"Việt", E::Viqr, "Vie^.t"}, EncodeCase{"Việt", E::Windows1258, "Vi\u00EA\u0323t"},
        EncodeCase{"Ấn", E::Tcvn3, "\u00CAn"}, EncodeCase{"Ấn", E::VniWindows, "A\u00C1n"},
        EncodeCase{"Ấn", E::Viqr, "A^'n"}, EncodeCase{"Ấn", E::Windows1258, "\u00C2\u0301n"},
        EncodeCase{"Ấn", E::UnicodeComposed, "A\u0302\u0301n"},
        // Plain, marked and toned letters in both cases.
        EncodeCase{"AaEe", E::Tcvn3, "AaEe"}, EncodeCase{"ĂăẶặ", E::Tcvn3, "\u00A1\u00A8\u00C6\u00C6"},
        EncodeCase{"ĂăẶặ", E::VniWindows, "A\u00CAa\u00EAA\u00CBa\u00EB"}, EncodeCase{"ĂăẶặ", E::Viqr, "A(a(A(.a(."},
        EncodeCase{"ĂăẶặ", E::Windows1258, "Ăă\u0102\u0323\u0103\u0323"},
        EncodeCase{"ĂăẶặ", E::UnicodeComposed, "A\u0306a\u0306A\u0323\u0306a\u0323\u0306"},
        EncodeCase{"ƠơỚớ", E::Tcvn3, "\u00A5\u00AC\u00ED\u00ED"},
        EncodeCase{"ƠơỚớ", E::VniWindows, "\u00D4\u00F4\u00D4\u00D9\u00F4\u00F9"},
        EncodeCase{"ƠơỚớ", E::Viqr, "O+o+O+'o+'"}, EncodeCase{"ƠơỚớ", E::Windows1258, "Ơơ\u01A0\u0301\u01A1\u0301"},
        EncodeCase{"ỈỉÌì", E::Tcvn3, "\u00D8\u00D8\u00D7\u00D7"},
        EncodeCase{"ỈỉÌì", E::VniWindows, "\u00C6\u00E6\u00CC\u00EC"}, EncodeCase{"ỈỉÌì", E::Viqr, "I?i?I`i`"},
        EncodeCase{"ỈỉÌì", E::Windows1258, "I\u0309i\u0309I\u0300i\u0300"},
        EncodeCase{"Người", E::Tcvn3, "Ng\u00AD\u00EAi"}, EncodeCase{"Người", E::VniWindows, "Ng\u00F6\u00F4\u00F8i"},
        EncodeCase{"Ỵỵ", E::VniWindows, "\u00CE\u00EE"}, EncodeCase{"Ỵỵ", E::Tcvn3, "\u00FE\u00FE"},
        EncodeCase{"Ỵỵ", E::Viqr, "Y.y."}, EncodeCase{"Ỵỵ", E::Windows1258, "Y\u0323y\u0323"},
        // đ.
        EncodeCase{"đĐ", E::Tcvn3, "\u00AE\u00A7"}, EncodeCase{"đĐ", E::VniWindows, "\u00F1\u00D1"},
        EncodeCase{"đĐ", E::Viqr, "ddDD"}, EncodeCase{"đĐ", E::Windows1258, "\u0111\u0110"},
        EncodeCase{"đĐ", E::UnicodeComposed, "đĐ"},
        // ASCII stays itself; a character without a row becomes "#".
        EncodeCase{"a-b 1!~", E::Tcvn3, "a-b 1!~"}, EncodeCase{"a-b 1!~", E::Viqr, "a-b 1!~"},
        EncodeCase{"ç#1", E::Tcvn3, "##1"}, EncodeCase{"ç#1", E::VniWindows, "##1"}, EncodeCase{"ç#1", E::Viqr, "##1"},
        EncodeCase{"ç#1", E::Windows1258, "##1"}, EncodeCase{"ñ中😀\u0081ÿ", E::VniWindows, "#####"},
        EncodeCase{"a\u0301", E::Tcvn3, "a#"},
        EncodeCase{"a\xFF"
                   "b",
                   E::Windows1258, "a#b"},
        EncodeCase{"a\xFF"
                   "b",
                   E::Unicode,
                   "a\xFF"
                   "b"},
        EncodeCase{"ÿ", E::UnicodeComposed, "y\u0308"},
        // The Windows-1252 extras are their own byte in every table.
        EncodeCase{"€‚Ÿ", E::Tcvn3, "€‚Ÿ"}, EncodeCase{"€‚Ÿ", E::VniWindows, "€‚Ÿ"}, EncodeCase{"€‚Ÿ", E::Viqr, "€‚Ÿ"},
        EncodeCase{"€‚Ÿ", E::Windows1258, "€‚Ÿ"}, EncodeCase{"", E::Tcvn3, ""},
        EncodeCase{"", E::UnicodeComposed, ""}));

// One reading case: on_screen is the text as shown, and word is the expected UTF-8 word, or
// nullopt when the form cannot be read back.
struct DecodeCase {
    std::string on_screen;
    E encoding;
    std::optional<std::string> word;
};

class DecodeOutput : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeOutput, ReadsTheScreenFormBack) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decode_output(c.on_screen, c.encoding), c.word) << output_encoding_name(c.encoding) << " " << c.on_screen;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DecodeOutput,
    testing::Values(DecodeCase{"Vi\u00D6t", E::Tcvn3, "Việt"}, DecodeCase{"Vie\u00E4t", E::VniWindows, "Việt"},
                    DecodeCase{"Vie^.t", E::Viqr, std::nullopt}, DecodeCase{"Vi\u00EA\u0323t", E::Windows1258, "Việt"},
                    DecodeCase{"Vie\u0323\u0302t", E::UnicodeComposed, "Việt"},
                    // A toned capital shares its byte with the small letter in TCVN3.
                    DecodeCase{"\u00CAn", E::Tcvn3, "ấn"}, DecodeCase{"A\u00C1n", E::VniWindows, "Ấn"},
                    DecodeCase{"\u00C2\u0301n", E::Windows1258, "Ấn"}, DecodeCase{"Ng\u00AD\u00EAi", E::Tcvn3, "Người"},
                    DecodeCase{"Ng\u00F6\u00F4\u00F8i", E::VniWindows, "Người"}, DecodeCase{"##1", E::Tcvn3, "##1"},
                    DecodeCase{"##1", E::VniWindows, "##1"}, DecodeCase{"##1", E::Windows1258, "##1"},
                    DecodeCase{"##1", E::Viqr, std::nullopt}, DecodeCase{"€‚", E::Tcvn3, "€‚"},
                    DecodeCase{"€‚", E::VniWindows, "€‚"}, DecodeCase{"€‚", E::Windows1258, "€‚"},
                    DecodeCase{"\u00CE\u00EE", E::VniWindows, "Ỵỵ"}, DecodeCase{"\u00FE\u00FE", E::Tcvn3, "ỵỵ"},
                    DecodeCase{"\u00AE\u00A7", E::Tcvn3, "đĐ"}, DecodeCase{"ddDD", E::Viqr, std::nullopt},
                    DecodeCase{"", E::Tcvn3, ""}, DecodeCase{"", E::UnicodeComposed, ""},
                    DecodeCase{"", E::Viqr, std::nullopt},
                    // A two-byte row wins over the one-byte row of its first byte.
                    DecodeCase{"A\u00D9", E::VniWindows, "Á"}, DecodeCase{"\u00D4\u00D9", E::VniWindows, "Ớ"},
                    DecodeCase{"\u00D4", E::VniWindows, "Ơ"},
                    // Failures: a byte from 0x80 up that starts no row, a character the code
                    // page cannot show, a form that is not fully decomposed.
                    DecodeCase{"\u00B0", E::Tcvn3, std::nullopt}, DecodeCase{"\u00D9", E::VniWindows, std::nullopt},
                    DecodeCase{"\u0323", E::Windows1258, std::nullopt}, DecodeCase{"\u0081", E::Tcvn3, std::nullopt},
                    DecodeCase{"ư", E::Tcvn3, std::nullopt}, DecodeCase{"\u00C3", E::Windows1258, std::nullopt},
                    DecodeCase{"\xFF", E::VniWindows, std::nullopt},
                    // Windows-1258 shows Á, but types it as A and a combining acute.
                    DecodeCase{"\u00C1", E::Windows1258, std::nullopt},
                    DecodeCase{"á", E::UnicodeComposed, std::nullopt}, DecodeCase{"a\u0301", E::UnicodeComposed, "á"},
                    DecodeCase{"e\u0302\u0301", E::UnicodeComposed, "ế"},
                    DecodeCase{"any \xFF text", E::Unicode, "any \xFF text"}));

// Renders each character of the shared column alone and reads it back, in the three table
// encodings that decode. VIQR and the two Unicode encodings are not covered here.
TEST(EncodeOutputRoundTrip, EveryRowCharacterReadsBack) {
    for (E encoding : {E::Tcvn3, E::VniWindows, E::Windows1258}) {
        for (const OutputRow& row : TCVN3_OUTPUT_TABLE) {
            std::string word;
            append_utf8(word, row.character);
            std::string expected = word;
            // TCVN3 keeps no capital for a toned letter: it reads back small.
            const auto row_index = *output_row_of(row.character);
            // A capital row is followed by its small row. In TCVN3, when the two share bytes (Á
            // and á are both B8), the capital is expected to come back as the small letter.
            if (encoding == E::Tcvn3 && row_index + 1 < OUTPUT_LETTER_ROWS &&
                TCVN3_OUTPUT_TABLE[row_index + 1].byte_string() == row.byte_string()) {
                expected.clear();
                append_utf8(expected, TCVN3_OUTPUT_TABLE[row_index + 1].character);
            }
            EXPECT_EQ(decode_output(encode_output(word, encoding), encoding), expected)
                << output_encoding_name(encoding) << " " << word;
        }
    }
}

// The sentence covers capitals, toned letters, đ and Windows-1252 punctuation such as curly
// quotes, the ellipsis, the em dash and the euro sign. VIQR is skipped because it never decodes.
TEST(EncodeOutputRoundTrip, SentencesReadBackInEveryReadableEncoding) {
    const std::string sentence = "Tiếng Việt có dấu: Đường xa, ưu phiền; Quỳnh & Ỷ… “chữ” — 100€!";
    for (E encoding : ALL_ENCODINGS) {
        if (encoding == E::Viqr) continue;
        auto expected = sentence;
        // In TCVN3 only Ỷ changes, to ỷ: it is the sentence's one toned capital. Đ, T and V have
        // bytes of their own.
        if (encoding == E::Tcvn3) expected = "Tiếng Việt có dấu: Đường xa, ưu phiền; Quỳnh & ỷ… “chữ” — 100€!";
        EXPECT_EQ(decode_output(encode_output(sentence, encoding), encoding), expected)
            << output_encoding_name(encoding);
    }
}

TEST(EncodeOutputInto, ReusesTheCallersBuffer) {
    // The leftover text must be replaced, not appended to; the check against encode_output after
    // each call catches either.
    std::string out = "left over";
    for (E encoding : TABLE_ENCODINGS) {
        encode_output_into(out, "Việt", encoding);
        EXPECT_EQ(out, encode_output("Việt", encoding));
    }
    // Once capacity is reserved, encoding "đường" must write into the existing storage, so the
    // data pointer must not move.
    out.reserve(64);
    const auto* storage = out.data();
    encode_output_into(out, "đường", E::VniWindows);
    EXPECT_EQ(out.data(), storage);
}

TEST(LegacyBytes, MapAndUnmapThroughATable) {
    // map_chars_by_table yields raw bytes, not UTF-8: ệ in VNI is e followed by byte E4.
    EXPECT_EQ(map_chars_by_table("Việt", LegacyTable::VniWindows), "Vie\xE4t");
    // A character with no row becomes "#", and the euro sign becomes its Windows-1252 byte 0x80.
    EXPECT_EQ(map_chars_by_table("ç€", LegacyTable::Tcvn3), "#\x80");
    EXPECT_EQ(decode_cp1252_bytes("Vie\xE4t"), "Vieät");
    EXPECT_EQ(decode_cp1258_bytes("\xD0\xFE\x8A"), "Đ₫Š");
    // Unmapping reads the text through the given code page first, so the same bytes need the page
    // they were shown in.
    EXPECT_EQ(unmap_chars_by_table("Vieät", LegacyTable::VniWindows, CodePage::Windows1252), "Việt");
    EXPECT_EQ(unmap_chars_by_table("ư", LegacyTable::Windows1258, CodePage::Windows1258), "ư");
    // ư has a byte only in Windows-1258; read as Windows-1252 text it has none, so unmapping
    // fails.
    EXPECT_EQ(unmap_chars_by_table("ư", LegacyTable::Windows1258, CodePage::Windows1252), std::nullopt);
}

}  // namespace
}  // namespace quillon
