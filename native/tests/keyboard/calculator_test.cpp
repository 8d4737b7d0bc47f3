/*
 * Tests the quick calculator's three stages on their own. expression_at_end picks the expression
 * out of the text before the "=", evaluate_expression turns it into a number or refuses, and
 * format_calc_result writes the number back as text. calc_after chains them in that order, so the
 * table can give each typed text its result, or std::nullopt when any stage refuses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "keyboard/calculator.h"
#include "text/utf.h"

namespace quillon {
namespace {

// What typing `typed` and then "=" would put behind the "=": the result
// text, or none when the "=" is left to the application.
std::optional<std::string> calc_after(std::string_view typed) {
    auto expression = expression_at_end(utf8_to_u32(typed));
    // A refused extraction and a refused evaluation both return std::nullopt here, so the table
    // cannot tell them apart.
    if (!expression) return std::nullopt;
    auto value = evaluate_expression(*expression);
    if (!value) return std::nullopt;
    return format_calc_result(*value);
}

// One table row: the text typed before "=" and the text expected after it, or std::nullopt where
// nothing is typed.
struct CalcCase {
    const char* typed;
    std::optional<std::string> result;
};

class QuickCalculation : public ::testing::TestWithParam<CalcCase> {};

TEST_P(QuickCalculation, TypesTheValueOrLeavesTheKey) {
    EXPECT_EQ(calc_after(GetParam().typed), GetParam().result) << GetParam().typed;
}

// Some rows show the reading rules. "2^3^2" gives 512, so ^ groups from the right (2^9, not 8^2).
// A point before three digits is a thousands separator: "1.000+1" gives 1001 and "3.141x1" gives
// 3141, while "3.14159x1" keeps its decimals. "(1+2" shows that unclosed brackets are accepted.
INSTANTIATE_TEST_SUITE_P(
    Expressions, QuickCalculation,
    ::testing::Values(CalcCase{"12x3", "36"}, CalcCase{"12 X 3", "36"}, CalcCase{"12*3", "36"},
                      CalcCase{"12x3+4", "40"}, CalcCase{"7/2", "3.5"}, CalcCase{"10/4x2", "5"},
                      CalcCase{"2^3^2", "512"}, CalcCase{"2^-1", "0.5"}, CalcCase{"3+-2^2", "7"},
                      CalcCase{"1-2-3", "-4"}, CalcCase{"2+3*4", "14"}, CalcCase{"(2+3)*4", "20"},
                      CalcCase{"1.000+1", "1001"}, CalcCase{"1,5x2", "3"}, CalcCase{"1.5x2", "3"},
                      CalcCase{"3.141x1", "3141"}, CalcCase{"0.500x2", "1000"}, CalcCase{"3.14159x1", "3.14159"},
                      CalcCase{"1.234.567+0", "1234567"}, CalcCase{"(1+2", "3"}, CalcCase{"((1+2)*3", "9"},
                      CalcCase{"a(1+2)", "3"}, CalcCase{"1/3+0", "0.333333"}, CalcCase{"1/128+0", "0.007812"},
                      CalcCase{"0.1+0.2", "0.3"}, CalcCase{"10^16+0", "10000000000000000"},
                      CalcCase{"10^20", "100000000000000000000"}, CalcCase{"0-1/10000000", "-0"},
                      CalcCase{"12x3=36+4", "40"}, CalcCase{"viet 2+2", "4"},
                      // A sign may stand before a decimal comma or point.
                      CalcCase{"2x-,5", "-1"}, CalcCase{"4/+.5", "8"},
                      // Refused: the "=" passes and nothing is typed.
                      CalcCase{"5/0", std::nullopt}, CalcCase{"5/(1-1)", std::nullopt}, CalcCase{"1+2)", std::nullopt},
                      CalcCase{"-5+3", std::nullopt}, CalcCase{"36", std::nullopt}, CalcCase{"xin", std::nullopt},
                      CalcCase{"+", std::nullopt}, CalcCase{"1+", std::nullopt}, CalcCase{"1.2.3+1", std::nullopt},
                      CalcCase{"1+(-(2))", std::nullopt}, CalcCase{"1+--2", std::nullopt},
                      CalcCase{".5+1", std::nullopt}, CalcCase{"10^400", std::nullopt}, CalcCase{"", std::nullopt},
                      // A word with an "x" but no digit is no expression.
                      CalcCase{"box", std::nullopt}));

TEST(ExpressionAtEnd, StopsAtTheFirstForeignCharacterAndTrimsSpaces) {
    // The scan runs back from the end, dropping the leading word and the trailing space and
    // stopping at the letter in "a1+2".
    EXPECT_EQ(expression_at_end(U"gia 12 x 3 "), "12 x 3");
    EXPECT_EQ(expression_at_end(U"a1+2"), "1+2");
    EXPECT_EQ(expression_at_end(U"=(1+2"), "(1+2");
    EXPECT_EQ(expression_at_end(U" ( -1+2"), std::nullopt);
}

TEST(EvaluateExpression, IgnoresEveryKindOfWhiteSpace) {
    // Tab and the no-break space U+00A0 are skipped like spaces, but é is not white space and
    // fails the whole expression.
    EXPECT_EQ(evaluate_expression("1 +\t2\u00a0x 3"), 7.0);
    EXPECT_EQ(evaluate_expression("1 + é"), std::nullopt);
}

TEST(EvaluateExpression, RefusesNestingBeyondTheRing) {
    // 500 unclosed brackets are refused while 40 still evaluate, so the depth limit lies somewhere
    // between the two.
    std::string deep(500, '(');
    deep += "1";
    EXPECT_EQ(evaluate_expression(deep), std::nullopt);
    EXPECT_EQ(evaluate_expression(std::string(40, '(') + "1+1"), 2.0);
}

// Rounding is to six decimals with ties to even: 0.0078125 sits exactly halfway and goes down to
// 0.007812. Negative zero prints "0", but -0.0000001 rounded to zero prints "-0". Numbers up to
// 1e16 print in full.
TEST(FormatCalcResult, RoundsHalfToEvenAtSixDecimals) {
    EXPECT_EQ(format_calc_result(40), "40");
    EXPECT_EQ(format_calc_result(-40), "-40");
    EXPECT_EQ(format_calc_result(-0.0), "0");
    EXPECT_EQ(format_calc_result(2.5), "2.5");
    EXPECT_EQ(format_calc_result(0.0078125), "0.007812");
    EXPECT_EQ(format_calc_result(0.0000005), "0");  // 5e-7 is just below the tie
    EXPECT_EQ(format_calc_result(8999999999999999.0), "8999999999999999");
    EXPECT_EQ(format_calc_result(9e15), "9000000000000000");
    EXPECT_EQ(format_calc_result(-1e16), "-10000000000000000");
    EXPECT_EQ(format_calc_result(-0.0000001), "-0");
}

}  // namespace
}  // namespace quillon
