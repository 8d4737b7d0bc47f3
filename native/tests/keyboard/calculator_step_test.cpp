// The calculator as the hook runs it: from the ring of typed characters, in
// any mode, leaving the ring as the screen reads afterwards.
#include <gtest/gtest.h>

#include <array>
#include <clocale>

#include "platform/input_codes.h"
#include "keyboard/calculator.h"
#include "typist.h"

namespace quillon::testing {
namespace {

std::string ring_text(const HookState& state) {
    std::array<char32_t, RECENT_CHARS_CAPACITY> buffer;
    const std::u32string_view chars = state.recent_chars.copy_to(buffer);
    return std::string(chars.begin(), chars.end());
}

TEST(QuickCalcStep, TypesTheResultAndChainsFromIt) {
    Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
    typist.type("12x3=+4=");
    EXPECT_EQ(typist.screen_utf8(), "12x3=36+4=40");
    EXPECT_EQ(ring_text(typist.state), "12x3=36+4=40");
    EXPECT_TRUE(typist.state.keys.swallowed.contains(vk::oem_plus));
}

TEST(QuickCalcStep, WorksInEnglishMode) {
    Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
    typist.state.vietnamese_mode = false;
    typist.type("7/2=");
    EXPECT_EQ(typist.screen_utf8(), "7/2=3.5");
}

TEST(QuickCalcStep, ResultDropsTheWordUnderWay) {
    // In VNI a digit behind a letter stays in the word: "x2" is under way.
    Typist typist(settings_for(InputMethod::Vni, OutputEncoding::Unicode));
    typist.type("2x2");
    EXPECT_EQ(typist.state.word.raw_keys, "x2");
    typist.type("=");
    EXPECT_EQ(typist.screen_utf8(), "2x2=4");
    EXPECT_EQ(typist.state.word.raw_keys, "");
    EXPECT_EQ(typist.state.word.on_screen_chars, 0u);
}

TEST(QuickCalcStep, RefusedOrDisabledLeavesTheKeyToTheApplication) {
    QuillonSettings settings = settings_for(InputMethod::Telex, OutputEncoding::Unicode);
    settings.quickCalcEnabled = false;
    Typist disabled(settings);
    disabled.type("1+2=");
    EXPECT_EQ(disabled.screen_utf8(), "1+2=");
    EXPECT_FALSE(disabled.state.keys.swallowed.contains(vk::oem_plus));

    Typist refused(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
    refused.type("5/0=");
    EXPECT_EQ(refused.screen_utf8(), "5/0=");
    EXPECT_EQ(ring_text(refused.state), "5/0=");
}

TEST(QuickCalcStep, BackspaceTakesTheNewestCharacterOffTheRing) {
    Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
    typist.type("1+23\b=");
    EXPECT_EQ(typist.screen_utf8(), "1+2=3");
}

TEST(QuickCalcStep, ReadsOnlyTheLast96CharactersAcrossTheRingsWrap) {
    Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
    std::string sum = "1";
    while (sum.size() < RECENT_CHARS_CAPACITY + 10) sum += "+1";  // "1+1+...+1", 107 characters
    for (char c : sum) push_recent_char(typist.state, static_cast<char32_t>(c));
    // The ring keeps "+1+1...+1": an expression may not start with a sign.
    EXPECT_EQ(extract_expression(typist.state), std::nullopt);
    // One more character drops that "+": "1+1+...+1" with 48 ones, the last now 10.
    push_recent_char(typist.state, U'0');
    auto expression = extract_expression(typist.state);
    ASSERT_TRUE(expression.has_value());
    EXPECT_EQ(expression->size(), RECENT_CHARS_CAPACITY);
    EXPECT_EQ(format_calc_result(evaluate_expression(*expression).value_or(-1)), "57");
}

// A user whose locale writes "3,5" must get the same answers: numbers are
// read and written without looking at the locale.
TEST(QuickCalcStep, IgnoresTheUserLocale) {
    const char* comma_locales[] = {"de_DE.UTF-8",        "fr_FR.UTF-8", "de_DE", "German_Germany.1252",
                                   "French_France.1252", "de-DE",       "fr-FR"};
    const char* chosen = nullptr;
    for (const char* name : comma_locales) {
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            chosen = name;
            break;
        }
    }
    if (!chosen) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    auto value = evaluate_expression("3,5x2+1/4");
    std::string printed = value ? format_calc_result(*value) : "none";
    std::string thousands = format_calc_result(evaluate_expression("1.000,5x2").value_or(0));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(printed, "7.25") << chosen;
    EXPECT_EQ(thousands, "2001") << chosen;
}

}  // namespace
}  // namespace quillon::testing
