/*
 * Checks that settings records and their nested parts turn into exact JSON text in the pretty and
 * compact styles, and that every such text reads back to an equal record. Expected text comes from
 * a fixture file under QUILLON_TEST_DATA or from inline raw strings. Escaping is tested on a
 * single string field so that only one rule is under test at a time. Round trips go through both
 * entry points of deserialize: the raw text and the parsed nlohmann value. The abbreviation export
 * is then checked against its own import.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "settings/settings.h"

namespace quillon {
namespace {

// Reads the fixture whole in binary mode, so line endings are compared byte for byte; a file that
// cannot be opened yields an empty string.
std::string fixture(const char* name) {
    std::ifstream in(std::string(QUILLON_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// A record that exercises every field and every escape.
QuillonSettings unusual_settings() {
    // Starting from the defaults keeps every field not set below at its default, and each field
    // set here differs from the default shown in the compact test.
    QuillonSettings s = default_settings();
    s.enabled = false;
    s.inputMethod = InputMethod::Viqr;
    s.outputEncoding = OutputEncoding::VniWindows;
    // An empty hotkey and an empty OSD position check that empty strings survive writing and
    // reading.
    s.hotkey.toggleLanguage = "";
    // The explicit length 9 is needed because the literal holds a NUL, which the const char*
    // constructor would stop at; the brace-built entry is the only disabled one, since make gives
    // enabled true.
    s.abbreviations = {
        AbbreviationEntry{"q\"b\\", "line\nfeed \"quoted\" tab\t cr\r", false},
        AbbreviationEntry::make(std::string("nul\0bell\x07", 9), "\x1F\x7F/\b\f"),
        AbbreviationEntry::make("\u0111c", "\u0111\u01B0\u1EE3c \U0001F600 \U00020000"),
    };
    s.startWithOs = true;
    s.spellCheck = false;
    s.keepInvalidStateOnBackspace = false;
    s.osdPosition = "";
    // Covers backslashes from a Windows path, a non-ASCII name and an empty entry in the list.
    s.excludedApps = {"C:\\Program Files\\game.exe", "\u00E9.exe", ""};
    return s;
}

TEST(SettingsWriter, WritesTheDefaultsExactlyAsSettingsJsonHoldsThem) {
    std::string expected = fixture("default_settings.json");
    // Stops the test when the fixture could not be read, so a missing file is not reported as a
    // text mismatch.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(default_settings().serialize(JsonStyle::Pretty), expected);
}

TEST(SettingsWriter, WritesCompactTextWithoutWhitespace) {
    // Adjacent raw literals join into one string: no space after any colon or comma, and the keys
    // appear in the order shown.
    EXPECT_EQ(default_settings().serialize(JsonStyle::Compact),
              R"({"enabled":true,"inputMethod":"telex","outputEncoding":"unicode",)"
              R"("hotkey":{"toggleLanguage":"Ctrl+Shift"},"abbreviationsEnabled":true,)"
              R"("abbreviations":[{"trigger":"vn","replacement":"Việt Nam","enabled":true},)"
              R"({"trigger":"dc","replacement":"được","enabled":true},)"
              R"({"trigger":"ko","replacement":"không","enabled":true}],)"
              R"("autoCorrect":true,"spellCheck":true,"autoEnglish":true,"disableInGames":true,)"
              R"("suggestions":true,"startWithOs":false,"modernTonePlacement":true,"freeDKey":true,)"
              R"("shorthandDEnabled":true,"keepInvalidStateOnBackspace":true,"quickCalcEnabled":true,)"
              R"("autoCapitalize":true,"osdPosition":"bottom-center","excludedApps":[]})");
}

TEST(SettingsWriter, EscapesOnlyQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
        {"/\x7F", "\"/\x7F\""},
        {"Vi\u1EC7t Nam \U0001F600", "\"Vi\u1EC7t Nam \U0001F600\""},
    };
    for (const Case& c : cases) {
        // Wrapping each text in a one-field HotkeySettings tests string escaping apart from the
        // rest of the record.
        EXPECT_EQ(HotkeySettings{c.text}.serialize(JsonStyle::Compact), R"({"toggleLanguage":)" + c.written + "}");
    }
}

TEST(SettingsWriter, WritesNestedTypesInTheRequestedStyle) {
    // Pretty style indents by two spaces, puts a space after each colon and adds no trailing
    // newline.
    EXPECT_EQ(HotkeySettings{"Alt+Shift"}.serialize(JsonStyle::Pretty), "{\n  \"toggleLanguage\": \"Alt+Shift\"\n}");
    EXPECT_EQ(AbbreviationEntry::make("a", "b").serialize(JsonStyle::Compact),
              R"({"trigger":"a","replacement":"b","enabled":true})");
    EXPECT_EQ(serialize_input_method(InputMethod::Telex2), R"("telex2")");
    EXPECT_EQ(serialize_output_encoding(OutputEncoding::UnicodeComposed), R"("unicode-composed")");
}

TEST(SettingsWriter, WrittenRecordsReadBackEqual) {
    // The third record clears both lists, so empty arrays are read back as well as filled ones.
    const QuillonSettings records[] = {default_settings(), unusual_settings(), [] {
                                           QuillonSettings s = unusual_settings();
                                           s.abbreviations.clear();
                                           s.excludedApps.clear();
                                           return s;
                                       }()};
    for (const QuillonSettings& record : records) {
        for (JsonStyle style : {JsonStyle::Pretty, JsonStyle::Compact}) {
            std::string text = record.serialize(style);
            Result<QuillonSettings> from_text = QuillonSettings::deserialize(text);
            // On failure, prints the parse error together with the text that produced it.
            ASSERT_TRUE(from_text.ok()) << from_text.error << "\n" << text;
            EXPECT_EQ(*from_text.value, record);
            Result<QuillonSettings> from_value = QuillonSettings::deserialize(nlohmann::json::parse(text));
            ASSERT_TRUE(from_value.ok()) << from_value.error;
            EXPECT_EQ(*from_value.value, record);
        }
    }
}

TEST(AbbreviationExport, WritesAnImportableList) {
    // An empty list is written as "[]", with no newline inside.
    EXPECT_EQ(abbreviations_to_pretty_json({}), "[]");
    std::vector<AbbreviationEntry> list = {AbbreviationEntry::make("ko", "kh\u00F4ng"),
                                           AbbreviationEntry{"a\"", "b\nc", false}};
    std::string exported = abbreviations_to_pretty_json(list);
    EXPECT_EQ(exported,
              "[\n"
              "  {\n"
              "    \"trigger\": \"ko\",\n"
              "    \"replacement\": \"kh\u00F4ng\",\n"
              "    \"enabled\": true\n"
              "  },\n"
              "  {\n"
              "    \"trigger\": \"a\\\"\",\n"
              "    \"replacement\": \"b\\nc\",\n"
              "    \"enabled\": false\n"
              "  }\n"
              "]");
    // Importing the exported text must give back the same list, including the disabled entry and
    // its escaped quote.
    Result<std::vector<AbbreviationEntry>> imported = abbreviations_from_json_text(exported);
    ASSERT_TRUE(imported.ok()) << imported.error;
    EXPECT_EQ(*imported.value, list);
}

}  // namespace
}  // namespace quillon
