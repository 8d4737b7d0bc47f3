// A replacement longer than the keyboard side can type in one send is refused
// by the commands that add abbreviations, whole imports included; exactly the
// limit is accepted.
#include <string>
#include <vector>

#include "commands/command_fixture.h"
#include "keyboard/replacement_limit.h"

namespace quillon::testing {
namespace {

class ReplacementLimitTest : public CommandTest {
protected:
    // SetUp starts the keyboard side before every test, so state() shows the settings each command
    // handed over.
    void SetUp() override { start_keyboard(); }

    // Repeats one piece count times; a multi-byte piece grows the byte size faster than the UTF-16
    // count the limit uses, e.g. the four-byte emoji is two units, so half the limit in emoji is a
    // full-length replacement.
    static std::string units(std::size_t count, std::string_view one = "a") {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += one;
        return text;
    }
    static std::string add_args(std::string_view replacement) {
        return R"({"trigger":"dai","replacement":)" + quoted(replacement) + "}";
    }
    // The exact refusal both tests expect: it names the offending trigger and states the limit in
    // UTF-16 units.
    static std::string too_long(std::string_view trigger) {
        return "The replacement of \"" + std::string(trigger) + "\" is too long: an abbreviation can type at most " +
               std::to_string(MAX_REPLACEMENT_UNITS) + " characters (UTF-16 units)";
    }
};

TEST_F(ReplacementLimitTest, AddingRefusesAReplacementPastTheLimit) {
    struct Case {
        std::string replacement;
        bool accepted;
    };
    // The accepted cases reach the limit in one-unit ASCII, three-byte one-unit letters and
    // two-unit emoji; the refused ones pass it by one character, or by ten million.
    const std::vector<Case> cases = {
        {units(MAX_REPLACEMENT_UNITS), true},
        {units(MAX_REPLACEMENT_UNITS, "ệ"), true},                     // three bytes, one unit each
        {units(MAX_REPLACEMENT_UNITS / 2, "\xF0\x9F\x98\x80"), true},  // two units each
        {units(MAX_REPLACEMENT_UNITS + 1), false},
        {units(MAX_REPLACEMENT_UNITS / 2 + 1, "\xF0\x9F\x98\x80"), false},
        {units(10'000'000), false},
    };
    for (const Case& c : cases) {
        // Snapshots of the disk and the list let a refusal be checked to change neither.
        const auto before = disk();
        const std::vector<AbbreviationEntry> list = app_state.settings.abbreviations;
        const Result<std::string> reply = call("add_abbreviation", add_args(c.replacement));
        if (c.accepted) {
            EXPECT_TRUE(reply.ok()) << c.replacement.size();
            // An accepted entry is appended at the end of the list.
            EXPECT_EQ(state().settings.abbreviations.back().replacement, c.replacement);
        } else {
            // The replacement's byte size is streamed so a failure names the case.
            EXPECT_EQ(reply, error(too_long("dai"))) << c.replacement.size();
            EXPECT_EQ(app_state.settings.abbreviations, list);
            EXPECT_EQ(disk(), before);
        }
    }
}

TEST_F(ReplacementLimitTest, ImportRefusesAListWithAReplacementPastTheLimit) {
    const std::string list = choose_to_open("C:\\Users\\standin\\list.json");
    // The first entry is valid and only the second is too long, yet the whole import is refused:
    // AppState, the keyboard side and disk all stay at their defaults.
    files.put_file(list, R"([{"trigger":"vn","replacement":"Việt Nam"},{"trigger":"dai","replacement":")" +
                             units(MAX_REPLACEMENT_UNITS + 1) + R"("}])");
    const auto before = disk();
    EXPECT_EQ(call("import_abbreviations", R"({"filePath":)" + quoted(list) + "}"), error(too_long("dai")));
    EXPECT_EQ(app_state.settings, default_settings());
    EXPECT_EQ(state().settings, default_settings());
    EXPECT_EQ(disk(), before);

    // At exactly the limit the import succeeds and the file's single entry replaces the list.
    files.put_file(list, R"([{"trigger":"dai","replacement":")" + units(MAX_REPLACEMENT_UNITS) + R"("}])");
    EXPECT_TRUE(call("import_abbreviations", R"({"filePath":)" + quoted(list) + "}").ok());
    EXPECT_EQ(state().settings.abbreviations.size(), 1u);
}

}  // namespace
}  // namespace quillon::testing
