#include <gtest/gtest.h>

#include "keyboard/composition.h"
#include "keyboard/toned_chars.h"

namespace quillon {
namespace {

struct DiffCase {
    const char* old_text;
    std::uint64_t old_chars;
    const char* new_text;
    ScreenDiff expected;
};

class ScreenDiffTable : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ScreenDiffTable, CountsScalarValuesNotCodeUnits) {
    const DiffCase& c = GetParam();
    EXPECT_EQ(screen_diff(c.old_text, c.old_chars, c.new_text), c.expected)
        << c.old_text << " -> " << c.new_text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, ScreenDiffTable,
    ::testing::Values(
        DiffCase{"việt", 4, "viết", {2, "ết"}},
        DiffCase{"a", 1, "â", {1, "â"}},
        DiffCase{"aa", 2, "aa", {0, ""}},
        DiffCase{"", 0, "không", {0, "không"}},
        // An empty old text shares nothing, whatever its count claims.
        DiffCase{"", 2, "ab", {2, "ab"}},
        DiffCase{"ko", 2, "không", {1, "hông"}},
        // TCVN3 "Việt" is V i Ö t: Ö is one character, two UTF-8 bytes.
        DiffCase{"ViÖt", 4, "ViÕt", {2, "Õt"}},
        // VNI Windows "ViÆt" and "Vieät": characters, not bytes, are counted.
        DiffCase{"Vieät", 5, "Vieát", {2, "át"}},
        // NFD: the combining marks are characters of their own.
        DiffCase{"vie\u0323\u0302t", 6, "vie\u0302\u0301t", {3, "\u0302\u0301t"}},
        // The common prefix never exceeds what is known to be on screen.
        DiffCase{"abc", 2, "abcd", {0, "cd"}},
        DiffCase{"xin", 3, "xi", {1, ""}}));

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
