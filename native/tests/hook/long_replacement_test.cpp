// Abbreviations from a settings file whose replacement is too long to type
// in one send: kept in the settings, never expanded, and named in the debug
// log; one of exactly the limit is typed whole.
#include "support/keyboard_fixture.h"

#include <algorithm>
#include <string>

#include "app/debug_log.h"
#include "keyboard/replacement_limit.h"

namespace quillon {
namespace {

std::string repeated(std::size_t count, std::string_view one) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += one;
    return text;
}

TEST_F(KeyboardSideTest, AReplacementPastTheLimitIsKeptButNotExpanded) {
    const std::string fitting = repeated(MAX_REPLACEMENT_UNITS, "ệ");
    QuillonSettings settings = default_settings();
    settings.abbreviations.push_back(AbbreviationEntry::make("dai", repeated(MAX_REPLACEMENT_UNITS + 1, "a")));
    settings.abbreviations.push_back(AbbreviationEntry::make("vua", fitting));
    // A later entry of a trigger hides the earlier one, also when too long.
    settings.abbreviations.push_back(AbbreviationEntry::make("vn", repeated(10'000'000, "b")));
    take_debug_logs();
    start(settings);
    EXPECT_EQ(state().settings, settings);
    EXPECT_EQ(type("dai "), "dai ");
    EXPECT_EQ(type("vn "), "dai vn ");
    EXPECT_EQ(type("vua "), "dai vn " + fitting + " ");
    const auto lines = take_debug_logs();
    const std::string suffix =
        " is not expanded: its replacement is longer than " + std::to_string(MAX_REPLACEMENT_UNITS) + " UTF-16 units";
    for (const char* trigger : {"dai", "vn"}) {
        const std::string line = "Abbreviation \"" + std::string(trigger) + "\"" + suffix;
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(suffix); }), 2);
}

}  // namespace
}  // namespace quillon
