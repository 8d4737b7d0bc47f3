// A change of the word on screen costs what changes, not the word's length:
// the diff of a word whose count is known starts where the bytes part and
// must answer as the diff of the characters compared one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "keyboard/composition.h"
#include "keyboard/toned_chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

struct DiffCase {
    const char* old_text;
    std::uint64_t old_chars;
    const char* new_text;
    ScreenDiff expected;
};

// The diff of a word whose count is known, as the word's own function gives it.
ScreenDiff word_screen_diff(const std::string& old_text, const std::string& new_text) {
    ScreenDiff diff;
    diff.backspaces = word_screen_diff_into(old_text, count_scalar_values(old_text), new_text, diff.text);
    return diff;
}

class ScreenDiffTable : public ::testing::TestWithParam<DiffCase> {};

// Where the count is the text's true one, the word's diff answers the same,
// on the case as it stands (a short word is compared from its start) and
// behind a long beginning both texts share (where the bytes part is found).
TEST_P(ScreenDiffTable, CountsScalarValuesNotCodeUnits) {
    const DiffCase& c = GetParam();
    EXPECT_EQ(screen_diff(c.old_text, c.old_chars, c.new_text), c.expected) << c.old_text << " -> " << c.new_text;
    if (c.old_chars != count_scalar_values(c.old_text)) return;
    for (const std::string shared : {"", "nghiêngnghiêngnghiêngnghiêng"}) {
        const std::string old_text = shared + c.old_text;
        const std::string new_text = shared + c.new_text;
        EXPECT_EQ(word_screen_diff(old_text, new_text), screen_diff(old_text, count_scalar_values(old_text), new_text))
            << old_text << " -> " << new_text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, ScreenDiffTable,
    ::testing::Values(DiffCase{"việt", 4, "viết", {2, "ết"}}, DiffCase{"a", 1, "â", {1, "â"}},
                      DiffCase{"aa", 2, "aa", {0, ""}}, DiffCase{"", 0, "không", {0, "không"}},
                      // An empty old text shares nothing, whatever its count claims.
                      DiffCase{"", 2, "ab", {2, "ab"}}, DiffCase{"ko", 2, "không", {1, "hông"}},
                      // TCVN3 "Việt" is V i Ö t: Ö is one character, two UTF-8 bytes.
                      DiffCase{"ViÖt", 4, "ViÕt", {2, "Õt"}},
                      // VNI Windows "ViÆt" and "Vieät": characters, not bytes, are counted.
                      DiffCase{"Vieät", 5, "Vieát", {2, "át"}},
                      // NFD: the combining marks are characters of their own.
                      DiffCase{"vie\u0323\u0302t", 6, "vie\u0302\u0301t", {3, "\u0302\u0301t"}},
                      // The common prefix never exceeds what is known to be on screen.
                      DiffCase{"abc", 2, "abcd", {0, "cd"}}, DiffCase{"xin", 3, "xi", {1, ""}},
                      DiffCase{"không", 5, "", {5, ""}},
                      // Characters that share their first bytes: ạ (E1 BA A1) and ả (E1 BA A3).
                      DiffCase{"baạ", 3, "baả", {1, "ả"}}, DiffCase{"đa", 2, "da", {2, "da"}},
                      DiffCase{"dad", 3, "dađ", {1, "đ"}},
                      DiffCase{"bassssssssssssssssss", 20, "básssssssssssssssss", {19, "ásssssssssssssssss"}},
                      // Different malformed sequences read as the same character, U+FFFD.
                      DiffCase{"ab\xC0\x80"
                               "c",
                               4,
                               "ab\xEF\xBF\xBD"
                               "c",
                               {0, ""}},
                      DiffCase{"a\x80\x80", 3, "a\x80", {1, ""}}, DiffCase{"\xE1\xBA", 1, "\xE1\xBA\xA1", {1, "ạ"}}));

// Random texts of letters, marked letters and malformed bytes, mostly
// sharing a long beginning.
TEST(WordScreenDiff, SeededTextsAnswerAsTheDiffCharacterByCharacter) {
    const std::vector<std::string> pieces = {
        "a", "b", "ư", "ơ", "ạ", "ả", "ế", "\xC0\x80", "\xEF\xBF\xBD", "\x80", "\xE1\xBA", "\xF0\x9F\x98\x80", "#"};
    std::mt19937 random(27);
    auto random_text = [&](std::size_t pieces_count) {
        std::string text;
        for (std::size_t i = 0; i < pieces_count; ++i) text += pieces[random() % pieces.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string shared = random_text(random() % 40);
        const std::string old_text = shared + random_text(random() % 4);
        const std::string new_text = shared + random_text(random() % 4);
        ASSERT_EQ(word_screen_diff(old_text, new_text), screen_diff(old_text, count_scalar_values(old_text), new_text))
            << old_text << " -> " << new_text;
    }
}

TEST(CountTonedChars, CountsOnlyVowelsWithATone) {
    EXPECT_EQ(count_toned_chars("Việt Nam"), 1u);
    EXPECT_EQ(count_toned_chars("hoà bình"), 2u);
    EXPECT_EQ(count_toned_chars("ươn"), 0u);
    EXPECT_EQ(count_toned_chars("ÀÁẢÃẠ ỲÝỶỸỴ"), 10u);
    EXPECT_EQ(count_toned_chars("âêôăđơư ÂÊÔĂĐƠƯ"), 0u);
    EXPECT_EQ(count_toned_chars("a\u0301"), 0u);  // a combining tone is not counted
    EXPECT_EQ(count_toned_chars(""), 0u);
}

}  // namespace
}  // namespace quillon
