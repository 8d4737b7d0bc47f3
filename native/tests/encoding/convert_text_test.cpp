// The conversion tools: the four directions, their round trips and the letters
// that only go one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "encoding/conversion_tables.h"
#include "encoding/convert_text.h"
#include "encoding/output_encoding.h"
#include "text/utf.h"

namespace quillon {
namespace {

std::string utf8_of(std::u32string_view text) { return u32_to_utf8(text); }
std::string utf8_of(char32_t c) { return u32_to_utf8(std::u32string(1, c)); }

struct ConvertCase {
    std::string text;
    std::string from;
    std::string to;
    std::string result;
};

class ConvertText : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertText, ConvertsByWayOfUnicode) {
    const ConvertCase& c = GetParam();
    EXPECT_EQ(convert_text(c.text, c.from, c.to), c.result) << c.from << " -> " << c.to << ": " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertText,
    testing::Values(ConvertCase{"Á", "UNICODE", "VNI", "AÙ"}, ConvertCase{"AÙ", "VNI", "UNICODE", "Á"},
                    ConvertCase{"OØ", "VNI", "UNICODE", "Ò"}, ConvertCase{"Ò", "VNI", "UNICODE", "Ị"},
                    // The two-character text wins over Ô, which alone is Ơ.
                    ConvertCase{"ÔÙ", "VNI", "UNICODE", "Ớ"}, ConvertCase{"Ô", "VNI", "UNICODE", "Ơ"},
                    ConvertCase{"Ỵ ỵ", "UNICODE", "VNI", "YÏ yï"},
                    // The keyboard and the VNI fonts write Ỵ ỵ as the single bytes Î î too.
                    ConvertCase{"Î î", "VNI", "UNICODE", "Ỵ ỵ"}, ConvertCase{"MYÎ Kyî", "VNI", "UNICODE", "MYỴ Kyỵ"},
                    ConvertCase{"Vieät Nam ñeïp", "VNI", "UNICODE", "Việt Nam đẹp"},
                    ConvertCase{"Người đẹp", "UNICODE", "VNI", "Ngöôøi ñeïp"},
                    // A character made by a step is not read again: "ô" + "ù" is ớ, and
                    // the ơ made from "ô" does not join the "ù" after it any further.
                    ConvertCase{"ôùù", "VNI", "UNICODE", "ớù"}, ConvertCase{"\u00B8", "TCVN3", "UNICODE", "á"},
                    ConvertCase{"\u00F5", "TCVN3", "UNICODE", "ừ"}, ConvertCase{"\u00CA", "TCVN3", "UNICODE", "ấ"},
                    ConvertCase{"ViÖt Nam", "TCVN3", "UNICODE", "Việt Nam"},
                    ConvertCase{"ư", "UNICODE", "TCVN3", "\u00AD"},
                    // TCVN3 has no toned capitals: each is written with its small letter's byte.
                    ConvertCase{"Ấ", "UNICODE", "TCVN3", "\u00CA"},
                    ConvertCase{"ẤN ĐỘ É Ỹ", "UNICODE", "TCVN3", "\u00CAN \u00A7\u00E9 \u00D0 \u00FC"},
                    ConvertCase{"ĐĂÂÊÔƠƯ", "UNICODE", "TCVN3", "\u00A7\u00A1\u00A2\u00A3\u00A4\u00A5\u00A6"},
                    ConvertCase{"ệ", "UNICODE", "COMPOSITE", "e\u0323\u0302"},
                    ConvertCase{"e\u0302\u0301", "COMPOSITE", "UNICODE", "ế"},
                    ConvertCase{"e\u0302\u0301", "COMPOSITE", "VNI", "eá"},
                    ConvertCase{"eá", "VNI", "COMPOSITE", "e\u0302\u0301"},
                    ConvertCase{"ViÖt", "TCVN3", "VNI", "Vieät"}, ConvertCase{"Vieät", "VNI", "TCVN3", "ViÖt"},
                    // Names are exact and case-sensitive; others act as "UNICODE".
                    ConvertCase{"AÙ", "vni", "UNICODE", "AÙ"}, ConvertCase{"Việt", "UNICODE", "utf8", "Việt"},
                    ConvertCase{"Việt", "Vni ", "TCVN", "Việt"},
                    // "UNICODE" input is not composed first: a decomposed letter has no pair.
                    ConvertCase{"e\u0301", "UNICODE", "VNI", "e\u0301"}, ConvertCase{"", "VNI", "TCVN3", ""},
                    // Bytes that are not UTF-8 pass through the legacy directions untouched.
                    ConvertCase{"a\xC3"
                                "b\xFF",
                                "VNI", "UNICODE",
                                "a\xC3"
                                "b\xFF"},
                    ConvertCase{"\xE1\xBB"
                                "x",
                                "UNICODE", "TCVN3",
                                "\xE1\xBB"
                                "x"}));

TEST(ConvertTextBounds, ReadsNothingBeyondTheTextsEnd) {
    // Views whose last character could begin a two-character pair, each held in
    // memory of exactly its own size, so that a look past the end is caught by
    // the address sanitizer.
    for (const std::string_view source :
         {std::string_view("A"), std::string_view("yo"), std::string_view("\xC3\x94")}) {
        const std::vector<char> exact(source.begin(), source.end());
        const std::string_view text(exact.data(), exact.size());
        EXPECT_EQ(convert_text(text, "VNI", "UNICODE"), vni_to_unicode(std::string(source))) << source;
        EXPECT_EQ(convert_text(text, "TCVN3", "UNICODE"), tcvn3_to_unicode(std::string(source))) << source;
    }
    // A view cut off inside a longer text reads only the view.
    const std::string longer = "AÙ";
    EXPECT_EQ(convert_text(std::string_view(longer).substr(0, 1), "VNI", "UNICODE"), "A");
}

template <std::size_t N>
void expect_latin1_pairs_each_once(const std::array<ConversionPair, N>& table) {
    std::set<char32_t> letters;
    std::set<std::u32string_view> legacy_texts;
    for (const ConversionPair& pair : table) {
        EXPECT_TRUE(letters.insert(pair.unicode).second) << utf8_of(pair.unicode);
        EXPECT_TRUE(legacy_texts.insert(pair.legacy).second) << utf8_of(pair.legacy);
        EXPECT_TRUE(pair.legacy.size() == 1 || pair.legacy.size() == 2) << utf8_of(pair.unicode);
        for (char32_t c : pair.legacy) EXPECT_LT(c, char32_t{0x100}) << utf8_of(pair.unicode);
    }
}

TEST(ConversionTables, KeepToLatin1AndHoldEachLetterOnce) {
    expect_latin1_pairs_each_once(VNI_CONVERSION_TABLE);
    expect_latin1_pairs_each_once(TCVN3_CONVERSION_TABLE);
    const auto two_characters = std::count_if(VNI_CONVERSION_TABLE.begin(), VNI_CONVERSION_TABLE.end(),
                                              [](const ConversionPair& p) { return p.legacy.size() == 2; });
    EXPECT_EQ(two_characters, 118);
}

TEST(ConversionTables, VniPairsAreTheOutputTablesLettersSaveYWithDot) {
    // Every VNI output letter outside ASCII has a pair typed the same way.
    std::size_t paired = 0;
    for (std::size_t row = 0; row < OUTPUT_LETTER_ROWS; ++row) {
        const char32_t letter = VNI_WINDOWS_OUTPUT_TABLE[row].character;
        if (letter < 0x80) continue;
        const auto pair = std::find_if(VNI_CONVERSION_TABLE.begin(), VNI_CONVERSION_TABLE.end(),
                                       [&](const ConversionPair& p) { return p.unicode == letter; });
        ASSERT_NE(pair, VNI_CONVERSION_TABLE.end()) << utf8_of(letter);
        ++paired;
        const std::string typed = encode_output(utf8_of(letter), OutputEncoding::VniWindows);
        if (letter == U'Ỵ' || letter == U'ỵ') {
            EXPECT_NE(utf8_of(pair->legacy), typed);
        } else {
            EXPECT_EQ(utf8_of(pair->legacy), typed) << utf8_of(letter);
        }
    }
    EXPECT_EQ(paired, VNI_CONVERSION_TABLE.size());
}

TEST(ConversionTables, TcvnPairsAreTheOutputTablesBytes) {
    for (const ConversionPair& pair : TCVN3_CONVERSION_TABLE) {
        EXPECT_EQ(utf8_of(pair.legacy), encode_output(utf8_of(pair.unicode), OutputEncoding::Tcvn3))
            << utf8_of(pair.unicode);
    }
}

// Every letter of the tables, in both cases, between words.
std::string all_letters() {
    std::string text = "“Tiếng Việt” — 100 €; ";
    for (std::size_t row = 0; row < OUTPUT_LETTER_ROWS; ++row) {
        append_utf8(text, TCVN3_OUTPUT_TABLE[row].character);
        text.push_back(' ');
    }
    return text + "ç 中 😀";
}

std::string round_trip(std::string_view text, const char* legacy) {
    return convert_text(convert_text(text, "UNICODE", legacy), legacy, "UNICODE");
}

TEST(ConvertTextRoundTrip, VniKeepsEveryLetter) {
    const std::string text = all_letters();
    EXPECT_EQ(round_trip(text, "VNI"), text);
}

TEST(ConvertTextRoundTrip, LatinLettersThatLookLikeLegacyTextDoNotSurvive) {
    // Legacy text is read as Windows-1252 characters, so a Latin-1 letter with
    // no pair of its own is taken for the legacy letter it looks like.
    EXPECT_EQ(round_trip("ñ", "VNI"), "đ");
    EXPECT_EQ(round_trip("Îî", "VNI"), "Ỵỵ");
    EXPECT_EQ(round_trip("ç", "TCVN3"), "ỗ");
    EXPECT_EQ(round_trip("ç", "VNI"), "ç");
}

TEST(ConvertTextRoundTrip, CompositeKeepsEveryLetter) {
    const std::string text = all_letters();
    const std::string decomposed = convert_text(text, "UNICODE", "COMPOSITE");
    EXPECT_NE(decomposed, text);
    EXPECT_EQ(convert_text(decomposed, "COMPOSITE", "UNICODE"), text);
}

TEST(ConvertTextKeyboard, ReadsVniAndWritesTcvn3AsTheKeyboardTypesThem) {
    for (std::size_t row = 0; row < OUTPUT_LETTER_ROWS; ++row) {
        const std::string letter = utf8_of(TCVN3_OUTPUT_TABLE[row].character);
        EXPECT_EQ(convert_text(encode_output(letter, OutputEncoding::VniWindows), "VNI", "UNICODE"), letter) << letter;
        EXPECT_EQ(convert_text(letter, "UNICODE", "TCVN3"), encode_output(letter, OutputEncoding::Tcvn3)) << letter;
    }
}

TEST(ConvertTextKeyboard, TcvnTonedCapitalTypedByTheKeyboardReadsAsSmall) {
    const std::string typed = encode_output("ẤN", OutputEncoding::Tcvn3);
    EXPECT_EQ(convert_text(typed, "TCVN3", "UNICODE"), "ấN");
}

// A long Vietnamese text, the same on every run: words of every letter with
// every tone in both cases, and beside it the text as a TCVN3 round trip
// gives it back, every toned capital made small.
struct GeneratedText {
    std::string text;
    std::string tcvn3_round_trip;
};

GeneratedText generate_vietnamese_text(std::size_t words) {
    // Each vowel plain, then with sắc, huyền, hỏi, ngã and nặng.
    constexpr std::u32string_view small_vowels =
        U"aáàảãạăắằẳẵặâấầẩẫậeéèẻẽẹêếềểễệiíìỉĩịoóòỏõọôốồổỗộơớờởỡợuúùủũụưứừửữựyýỳỷỹỵ";
    constexpr std::u32string_view capital_vowels =
        U"AÁÀẢÃẠĂẮẰẲẴẶÂẤẦẨẪẬEÉÈẺẼẸÊẾỀỂỄỆIÍÌỈĨỊOÓÒỎÕỌÔỐỒỔỖỘƠỚỜỞỠỢUÚÙỦŨỤƯỨỪỬỮỰYÝỲỶỸỴ";
    constexpr std::u32string_view small_consonants = U"bcdđghklmnpqrstvx";
    constexpr std::u32string_view capital_consonants = U"BCDĐGHKLMNPQRSTVX";
    constexpr std::array<std::string_view, 9> separators = {" ", " ", " ", ", ", ". ", "\n", " “", "” ", " — 100 € "};
    std::uint32_t seed = 20260101;
    auto next = [&seed](std::size_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::size_t>(seed >> 8) % bound;
    };
    GeneratedText out;
    auto add = [&out](char32_t letter, char32_t after_tcvn3) {
        append_utf8(out.text, letter);
        append_utf8(out.tcvn3_round_trip, after_tcvn3);
    };
    auto add_consonant = [&](bool capital) {
        const std::size_t i = next(small_consonants.size());
        add((capital ? capital_consonants : small_consonants)[i], (capital ? capital_consonants : small_consonants)[i]);
    };
    auto add_vowel = [&](std::size_t i, bool capital) {
        const bool toned = i % 6 != 0;
        add((capital ? capital_vowels : small_vowels)[i], (capital && !toned ? capital_vowels : small_vowels)[i]);
    };
    for (std::size_t word = 0; word < words; ++word) {
        // Every vowel in both cases in turn, and others at random around it.
        const std::size_t vowel = word % small_vowels.size();
        const bool capital = word / small_vowels.size() % 2 == 1;
        const bool all_capitals = next(8) == 0;
        if (next(4) != 0) add_consonant(capital || all_capitals);
        if (next(3) == 0) add_vowel(next(small_vowels.size()), all_capitals);
        add_vowel(vowel, capital || all_capitals);
        if (next(2) == 0) add_consonant(all_capitals);
        const std::string_view separator = separators[next(separators.size())];
        out.text += separator;
        out.tcvn3_round_trip += separator;
    }
    return out;
}

// Empty when the texts are equal; else where they part, briefly: a long text's
// whole difference would bury the report.
std::string first_difference(std::string_view got, std::string_view wanted) {
    const auto [g, w] = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
    if (g == got.end() && w == wanted.end()) return "";
    const auto at = static_cast<std::size_t>(g - got.begin());
    return "at byte " + std::to_string(at) + ": \"" + std::string(got.substr(at, 24)) + "\" instead of \"" +
           std::string(wanted.substr(at, 24)) + "\"";
}

TEST(ConvertTextRoundTrip, LongVietnameseTextSurvivesBothLegacyEncodings) {
    const GeneratedText generated = generate_vietnamese_text(40000);
    ASSERT_GT(generated.text.size(), 300000u);
    ASSERT_NE(generated.text, generated.tcvn3_round_trip);

    EXPECT_EQ(first_difference(round_trip(generated.text, "VNI"), generated.text), "");
    const std::string typed_vni = encode_output(generated.text, OutputEncoding::VniWindows);
    EXPECT_EQ(first_difference(convert_text(typed_vni, "VNI", "UNICODE"), generated.text), "");
    EXPECT_EQ(first_difference(round_trip(generated.text, "TCVN3"), generated.tcvn3_round_trip), "");
}

}  // namespace
}  // namespace quillon
