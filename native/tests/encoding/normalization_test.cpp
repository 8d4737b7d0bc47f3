// Canonical composition and decomposition agree with utf8proc normalising the
// whole text at once, for random mixes of letters, marks and other scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <utf8proc.h>

#include "encoding/normalization.h"
#include "text/utf.h"

namespace quillon {
namespace {

// Maps the whole string at once with utf8proc, using stable mode plus either composition or
// decomposition. A negative length means utf8proc rejected the input, and the marker "<error>"
// then makes the comparison fail with the text shown. The buffer utf8proc allocates is released
// with std::free before returning.
std::string whole_text_form(const std::string& text, bool compose) {
    utf8proc_uint8_t* result = nullptr;
    const auto options =
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | (compose ? UTF8PROC_COMPOSE : UTF8PROC_DECOMPOSE));
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                                 static_cast<utf8proc_ssize_t>(text.size()), &result, options);
    std::string form =
        length < 0 ? "<error>" : std::string(reinterpret_cast<char*>(result), static_cast<std::size_t>(length));
    std::free(result);
    return form;
}

// Builds the pool of code points that random texts are drawn from. It mixes plain and Vietnamese
// letters, other Latin letters and numeric entries from further scripts, space, punctuation and a
// digit, so that stretches of marks meet many different starters.
std::vector<char32_t> alphabet() {
    std::vector<char32_t> letters = {U'a',   U'e',   U'o',   U'A',    U'y',   U'd',   U'ç',   U'Å',   U'ñ',   U'ư',
                                     U'Ư',   U'ơ',   U'đ',   U'ÿ',    0x017F, 0x01B0, 0x0229, 0x212B, 0x2126, 0x0344,
                                     0x0340, 0x1F00, 0x1F80, 0x03B1,  0xAC00, 0x1100, 0x1161, 0x11A8, 0x0915, 0x093C,
                                     0x0B47, 0x0B3E, 0x4E2D, 0x1F600, U' ',   U'.',   U'1'};
    for (char32_t mark :
         {0x0300, 0x0301, 0x0302, 0x0303, 0x0306, 0x0307, 0x0308, 0x0309, 0x031B, 0x0323, 0x0327, 0x0345, 0x0315}) {
        letters.push_back(mark);
        // Pushing each mark twice doubles its chance of being drawn, so several marks often land
        // after one base.
        letters.push_back(mark);  // marks often, so that they pile up
    }
    // Every seventh code point of this block and every fifth of the range below are sampled, which
    // widens coverage without listing each letter.
    for (char32_t c = 0x1E00; c < 0x1F00; c += 7) letters.push_back(c);
    for (char32_t c = 0xC0; c < 0x250; c += 5) letters.push_back(c);
    return letters;
}

TEST(Normalization, AgreesWithTheLibraryOnWholeTexts) {
    const std::vector<char32_t> letters = alphabet();
    // The fixed seed makes every run draw the same 20000 texts, so a failure can be reproduced.
    std::uint32_t state = 2024;
    auto next = [&] {
        // A linear congruential step; unsigned 32-bit arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits discards the bits of a power-of-two-modulus generator that
        // repeat with the shortest periods.
        return state >> 8;
    };
    for (int round = 0; round < 20000; ++round) {
        std::u32string text;
        // Texts run from 1 to 12 code points long.
        const std::size_t length = 1 + next() % 12;
        for (std::size_t i = 0; i < length; ++i) text.push_back(letters[next() % letters.size()]);
        const std::string utf8 = u32_to_utf8(text);
        // ASSERT stops at the first disagreement and prints the offending UTF-8 text.
        ASSERT_EQ(canonical_decomposition(utf8), whole_text_form(utf8, false)) << utf8;
        ASSERT_EQ(canonical_composition(utf8), whole_text_form(utf8, true)) << utf8;
    }
}

// Exhaustively builds a base followed by one to three marks and compares both forms with utf8proc
// for every combination.
TEST(Normalization, AgreesWithTheLibraryOnVowelsUnderMarks) {
    // Every vowel, and a consonant, under every pair and triple of marks drawn
    // from the Vietnamese ones and two others, inside a word and at its ends.
    const std::u32string marks = U"\u0300\u0301\u0302\u0303\u0306\u0309\u031B\u0323\u0308\u0327";
    for (char32_t base : std::u32string(U"AEIOUYaeiouynâ")) {
        for (char32_t first : marks) {
            // The leading U'\0' stands for "no second mark", so each first mark is also tried
            // alone.
            for (char32_t second : std::u32string(1, U'\0') + marks) {
                // The explicit length of 3 is needed because the literal starts with \0, which the
                // plain constructor would read as an empty string.
                for (char32_t third : std::u32string(U"\0\u0301\u0323", 3)) {
                    std::u32string letter{base, first};
                    if (second != 0) letter.push_back(second);
                    if (third != 0) letter.push_back(third);
                    // Each cluster is tried alone, between a consonant and a trailing "ng", and
                    // twice in a row, so composition is checked where one cluster ends and the
                    // next begins.
                    for (const std::u32string& word : {letter, U"x" + letter + U"ng", letter + letter}) {
                        const std::string utf8 = u32_to_utf8(word);
                        ASSERT_EQ(canonical_decomposition(utf8), whole_text_form(utf8, false)) << utf8;
                        ASSERT_EQ(canonical_composition(utf8), whole_text_form(utf8, true)) << utf8;
                    }
                }
            }
        }
    }
}

TEST(Normalization, MalformedBytesReadAsReplacementCharacters) {
    // 0xFF is never valid UTF-8 and becomes one U+FFFD, while the well-formed acute after it is
    // kept.
    EXPECT_EQ(canonical_decomposition("e\xFF\xCC\x81"), "e\uFFFD\u0301");
    // A lone lead byte at the end is a truncated sequence; the e and acute before it still compose
    // to é.
    EXPECT_EQ(canonical_composition("e\xCC\x81\xC3"), "é\uFFFD");
}

TEST(Normalization, LongTextsSpillBeyondTheStackBuffer) {
    std::string text;
    // 300 pairs make 600 code points in and 300 out.
    for (int i = 0; i < 300; ++i) text += "a\u0301";
    std::string composed;
    for (int i = 0; i < 300; ++i) composed += "á";
    EXPECT_EQ(canonical_composition(text), composed);
    // One long stretch: a letter under hundreds of marks.
    std::string piled = "e";
    // A single run of 400 non-starters after one base; canonical ordering must sort the whole run,
    // and utf8proc supplies the expected order.
    for (int i = 0; i < 200; ++i) piled += "\u0301\u0323";
    EXPECT_EQ(canonical_decomposition(piled), whole_text_form(piled, false));
    EXPECT_EQ(canonical_composition(piled), whole_text_form(piled, true));
}

}  // namespace
}  // namespace quillon
