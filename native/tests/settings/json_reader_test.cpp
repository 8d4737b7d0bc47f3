/*
 * Tests the readers that build a QuillonSettings record, an abbreviation list or a single enum or
 * hotkey value, either from JSON text or from an already parsed nlohmann::json value. Each table
 * row pairs an input with either a change to apply to the defaults or the exact error text, and
 * expect_case checks the read against that row. The text path places each error at a line and a
 * column, usually that of the last character it consumed. The value path gives the same kind of
 * message with no place and sometimes different wording. A record is read as an object keyed by
 * field name or as a positional array, and absent fields keep their defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "settings/settings.h"

namespace quillon {
namespace {

using Change = std::function<void(QuillonSettings&)>;

// A null change leaves the defaults untouched, which is how rows that expect plain defaults are
// written.
QuillonSettings defaults_with(const Change& change) {
    QuillonSettings s = default_settings();
    if (change) change(s);
    return s;
}

// A case either reads as the defaults with a change, or fails with `error`.
struct Case {
    std::string json;
    Change change;
    // An empty error marks a row that must succeed; any other text must equal the reported error
    // exactly, place included.
    std::string error;
};

// Used only in failure messages, so a row that should have succeeded shows what came back instead.
std::string describe(const Result<QuillonSettings>& read) { return read.ok() ? "a record" : "error: " + read.error; }

void expect_case(const Result<QuillonSettings>& read, const Case& c) {
    if (c.error.empty()) {
        // ASSERT inside this helper returns from the helper alone, so a failed read never reaches
        // the dereference of read.value below, and the calling loop goes on with the next row.
        ASSERT_TRUE(read.ok()) << c.json << " -> " << describe(read);
        EXPECT_EQ(*read.value, defaults_with(c.change)) << c.json;
    } else {
        EXPECT_FALSE(read.ok()) << c.json;
        EXPECT_EQ(read.error, c.error) << c.json;
    }
}

// The 20 values of the default record in the array form.
const std::string DEFAULT_ARRAY =
    R"([true,"telex","unicode",["Ctrl+Shift"],true,[["vn","Việt Nam"],["dc","được"],["ko","không"]],)"
    R"(true,true,true,true,true,false,true,true,true,true,true,true,"bottom-center",[]])";

// An empty object or empty array gives pure defaults, and a shorter array sets only its leading
// fields, so [false, "vni"] sets enabled and inputMethod. Enums come as a name string or a one-key
// map whose value is null. An abbreviation may be an object, a two-element array that stays
// enabled, or a three-element array carrying its flag. Unknown keys, even repeated ones or case
// variants like "Enabled", are skipped, as are extra members inside the hotkey object.
TEST(SettingsTextReader, ReadsEveryForm) {
    const Case cases[] = {
        {"{}", nullptr, ""},
        {"[]", nullptr, ""},
        {" \t\r\n{ } \n", nullptr, ""},
        {DEFAULT_ARRAY, nullptr, ""},
        {R"({"enabled": false})", [](auto& s) { s.enabled = false; }, ""},
        {"[false, \"vni\"]",
         [](auto& s) {
             s.enabled = false;
             s.inputMethod = InputMethod::Vni;
         },
         ""},
        {R"({"abbreviations": []})", [](auto& s) { s.abbreviations.clear(); }, ""},
        {R"({"hotkey": ["Alt+Shift"]})", [](auto& s) { s.hotkey.toggleLanguage = "Alt+Shift"; }, ""},
        {R"({"hotkey": {"toggleLanguage": "None", "extra": [1]}})", [](auto& s) { s.hotkey.toggleLanguage = "None"; },
         ""},
        {R"({"inputMethod": "vni"})", [](auto& s) { s.inputMethod = InputMethod::Vni; }, ""},
        {R"({"inputMethod": {"vni": null}})", [](auto& s) { s.inputMethod = InputMethod::Vni; }, ""},
        {R"({"outputEncoding": { "windows-1258" : null }})",
         [](auto& s) { s.outputEncoding = OutputEncoding::Windows1258; }, ""},
        {R"({"abbreviations": [{"trigger": "a", "replacement": "b"}, ["c", "d"], ["e", "f", false]]})",
         [](auto& s) {
             s.abbreviations = {AbbreviationEntry::make("a", "b"), AbbreviationEntry::make("c", "d"),
                                AbbreviationEntry{"e", "f", false}};
         },
         ""},
        {R"({"excludedApps": ["game.exe", "game.exe", ""]})",
         [](auto& s) {
             // Duplicate and empty app names are kept exactly as given, with no deduplication.
             s.excludedApps = {"game.exe", "game.exe", ""};
         },
         ""},
        // Keys that are not settings keys are read, forgotten and may repeat.
        {R"({"theme": {"a": [1, -2.5e3, true, null, "x"]}, "theme": 0, "Enabled": false})", nullptr, ""},
        // A number beyond a double's range is still well-formed JSON, so a key
        // that is not ours may hold one.
        {R"({"theme": [1e400, -1e400, 123456789012345678901234567890e300], "enabled": false})",
         [](auto& s) { s.enabled = false; }, ""},
        {R"({"osdPosition": "top-left\n\"\u00e9\ud83d\ude00\/"})",
         [](auto& s) { s.osdPosition = "top-left\n\"\u00E9\U0001F600/"; }, ""},
    };
    for (const Case& c : cases) expect_case(QuillonSettings::deserialize(c.json), c);
}

// In {"enabled": 1} the 1 sits at column 13, and for "yes" the closing quote sits at column 17. A
// missing field is placed at the closing brace of its object, and a duplicate field at the end of
// the repeated key, column 27 here. Integers and floats are named apart, and strings appear quoted
// in the message.
TEST(SettingsTextReader, ReportsDataErrorsWithTheirPlace) {
    // Enum names match exactly, so "VNI" and " unicode" are unknown variants. An enum map fails if
    // its value is not null or its key is not a string, and with a second key or a bare number the
    // text reader only says "expected value". Arrays that are too short report the needed element
    // count, and one element too many is reported as trailing characters at that element.
    const Case cases[] = {
        {R"({"enabled": 1})", nullptr, "invalid type: integer `1`, expected a boolean at line 1 column 13"},
        {R"({"enabled": "yes"})", nullptr, "invalid type: string \"yes\", expected a boolean at line 1 column 17"},
        {R"({"enabled": null})", nullptr, "invalid type: null, expected a boolean at line 1 column 16"},
        {R"({"enabled": -1.5})", nullptr,
         "invalid type: floating point `-1.5`, expected a boolean at line 1 column 16"},
        {"{\n  \"enabled\": 1\n}", nullptr, "invalid type: integer `1`, expected a boolean at line 2 column 14"},
        {R"({"osdPosition": true})", nullptr, "invalid type: boolean `true`, expected a string at line 1 column 20"},
        {R"({"excludedApps": "a.exe"})", nullptr,
         "invalid type: string \"a.exe\", expected a sequence at line 1 column 24"},
        {R"(42)", nullptr, "invalid type: integer `42`, expected struct QuillonSettings at line 1 column 2"},
        {R"("{}")", nullptr, "invalid type: string \"{}\", expected struct QuillonSettings at line 1 column 4"},
        {R"({"hotkey": {}})", nullptr, "missing field `toggleLanguage` at line 1 column 13"},
        {R"({"hotkey": []})", nullptr,
         "invalid length 0, expected struct HotkeySettings with 1 element at line 1 column 13"},
        {R"({"hotkey": ["a", "b"]})", nullptr, "trailing characters at line 1 column 18"},
        {R"({"hotkey": "Ctrl+Shift"})", nullptr,
         "invalid type: string \"Ctrl+Shift\", expected struct HotkeySettings at line 1 column 23"},
        {R"({"inputMethod": "VNI"})", nullptr,
         "unknown variant `VNI`, expected one of `telex`, `telex2`, `vni`, `viqr` at line 1 column 21"},
        {R"({"outputEncoding": " unicode"})", nullptr,
         "unknown variant ` unicode`, expected one of `unicode`, `unicode-composed`, `tcvn3`, "
         "`vni-windows`, `viqr`, `windows-1258` at line 1 column 29"},
        {R"({"inputMethod": {"vni": 1}})", nullptr, "invalid type: integer `1`, expected unit at line 1 column 25"},
        {R"({"inputMethod": {"vni": null, "viqr": null}})", nullptr, "expected value at line 1 column 28"},
        {R"({"inputMethod": {1: null}})", nullptr,
         "invalid type: integer `1`, expected variant identifier at line 1 column 18"},
        {R"({"inputMethod": 2})", nullptr, "expected value at line 1 column 17"},
        {R"({"enabled": true, "enabled": false})", nullptr, "duplicate field `enabled` at line 1 column 27"},
        {R"({"abbreviations": [["a"]]})", nullptr,
         "invalid length 1, expected struct AbbreviationEntry with 3 elements at line 1 column 24"},
        {R"({"abbreviations": [[]]})", nullptr,
         "invalid length 0, expected struct AbbreviationEntry with 3 elements at line 1 column 21"},
        {R"({"abbreviations": [["a", "b", true, 1]]})", nullptr, "trailing characters at line 1 column 37"},
        {R"({"abbreviations": [{"trigger": "a"}]})", nullptr, "missing field `replacement` at line 1 column 35"},
        {R"({"abbreviations": [{}]})", nullptr, "missing field `trigger` at line 1 column 21"},
        {R"({"abbreviations": [{"trigger": "a", "replacement": "b", "enabled": true, "enabled": true}]})", nullptr,
         "duplicate field `enabled` at line 1 column 82"},
        {R"({"abbreviations": {"trigger": "a", "replacement": "b"}})", nullptr,
         "invalid type: map, expected a sequence at line 1 column 19"},
        // A wrong value ends the read: nothing before it survives.
        {R"({"startWithOs": true, "autoCorrect": "no"})", nullptr,
         "invalid type: string \"no\", expected a boolean at line 1 column 41"},
    };
    for (const Case& c : cases) expect_case(QuillonSettings::deserialize(c.json), c);
}

TEST(SettingsTextReader, ReportsSyntaxErrorsWithTheirPlace) {
    const Case cases[] = {
        {"", nullptr, "EOF while parsing a value at line 1 column 0"},
        {"   \n ", nullptr, "EOF while parsing a value at line 2 column 1"},
        {"\xEF\xBB\xBF{}", nullptr, "expected value at line 1 column 1"},
        {"\f{}", nullptr, "expected value at line 1 column 1"},
        {"{} x", nullptr, "trailing characters at line 1 column 4"},
        {"{}{}", nullptr, "trailing characters at line 1 column 3"},
        {R"({"enabled": tru})", nullptr, "expected ident at line 1 column 16"},
        {R"({"enabled" true})", nullptr, "expected `:` at line 1 column 12"},
        {R"({"enabled": true "x": 1})", nullptr, "expected `,` or `}` at line 1 column 18"},
        {R"({"enabled": true,})", nullptr, "trailing comma at line 1 column 18"},
        {R"({"x": [1 2]})", nullptr, "expected `,` or `]` at line 1 column 10"},
        {R"({"x": [1,]})", nullptr, "trailing comma at line 1 column 10"},
        {R"({1: 2})", nullptr, "key must be a string at line 1 column 2"},
        {R"({"x": +1})", nullptr, "expected value at line 1 column 7"},
        {R"({"x": 01})", nullptr, "invalid number at line 1 column 8"},
        {R"({"x": 1.})", nullptr, "invalid number at line 1 column 9"},
        {R"({"x": 1e})", nullptr, "invalid number at line 1 column 9"},
        {R"({"x": -})", nullptr, "invalid number at line 1 column 8"},
        {R"({"enabled": 1e400})", nullptr, "number out of range at line 1 column 17"},
        {R"({"enabled": -1e400})", nullptr, "number out of range at line 1 column 18"},
        {R"({"x": "\q"})", nullptr, "invalid escape at line 1 column 9"},
        {R"({"x": "\u12"})", nullptr, "invalid escape at line 1 column 12"},
        {R"({"x": "\uDC00"})", nullptr, "lone leading surrogate in hex escape at line 1 column 13"},
        {R"({"x": "\uD800x"})", nullptr, "unexpected end of hex escape at line 1 column 14"},
        {R"({"x": "\uD800\u0041"})", nullptr, "lone leading surrogate in hex escape at line 1 column 19"},
        {"{\"x\": \"a\tb\"}", nullptr,
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 9"},
        {"{\"x\": \"a\xFF\"}", nullptr, "invalid unicode code point at line 1 column 9"},
        {"{\"x\": \"\xC3\x28\"}", nullptr, "invalid unicode code point at line 1 column 9"},
        {R"({"x": "abc)", nullptr, "EOF while parsing a string at line 1 column 10"},
        {R"({"x": [1, 2)", nullptr, "EOF while parsing a list at line 1 column 11"},
        {R"({"x": 1)", nullptr, "EOF while parsing an object at line 1 column 7"},
        {R"({"x")", nullptr, "EOF while parsing an object at line 1 column 4"},
        {R"({"x": )", nullptr, "EOF while parsing a value at line 1 column 6"},
    };
    // Strings must be valid UTF-8 and surrogate escapes are accepted only as a complete pair. A
    // number beyond double range fails when read into enabled, although the same value under an
    // unknown key passed in the first table.
    for (const Case& c : cases) expect_case(QuillonSettings::deserialize(c.json), c);
}

// The reader classes a number before the type check: -0 and anything with a fraction or exponent
// count as floating point, 1e-400 underflows to 0.0 instead of failing, 18446744073709551615 still
// reads as an integer while one more becomes the double 18446744073709552000.0, and
// -9223372036854775808 stays an integer.
TEST(SettingsTextReader, DescribesNumbersAsTheyWereRead) {
    const std::pair<const char*, const char*> numbers[] = {
        {"0", "integer `0`"},
        {"-0", "floating point `-0.0`"},
        {"1e2", "floating point `100.0`"},
        {"0.000001", "floating point `0.000001`"},
        {"1e-400", "floating point `0.0`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"18446744073709551616", "floating point `18446744073709552000.0`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
    };
    for (const auto& [number, found] : numbers) {
        std::string json = std::string(R"({"enabled": )") + number + "}";
        Result<QuillonSettings> read = QuillonSettings::deserialize(json);
        ASSERT_FALSE(read.ok()) << json;
        // Each number ends just before the closing brace, so its last column is json.size() - 1;
        // for the 14-byte {"enabled": 0} that is 13.
        EXPECT_EQ(read.error, std::string("invalid type: ") + found + ", expected a boolean at line 1 column " +
                                  std::to_string(json.size() - 1));
    }
}

// DEFAULT_ARRAY holds values in the positions settings_field_index gives them: position 5 is the
// abbreviation list and 19 the excluded apps. Replacing its closing bracket with ",1]" adds a 21st
// value, which the reader reports as trailing characters.
TEST(SettingsTextReader, TakesAtMost20ArrayValues) {
    std::string twenty_one = DEFAULT_ARRAY.substr(0, DEFAULT_ARRAY.size() - 1) + ",1]";
    // The added 1 sits two bytes before the end of the string, so its 0-based index is size - 2
    // and its 1-based column is one more.
    std::size_t twenty_first = twenty_one.size() - 2;
    expect_case(QuillonSettings::deserialize(twenty_one),
                {twenty_one, nullptr, "trailing characters at line 1 column " + std::to_string(twenty_first + 1)});
    std::string dangling_comma = DEFAULT_ARRAY.substr(0, DEFAULT_ARRAY.size() - 1) + ",]";
    // A comma with no value after it is reported at the closing bracket, the last byte, whose
    // column equals the string's size.
    expect_case(QuillonSettings::deserialize(dangling_comma),
                {dangling_comma, nullptr, "trailing comma at line 1 column " + std::to_string(dangling_comma.size())});
}

// nested(n) puts n - 1 empty arrays inside the settings object, giving n levels in all; 127 levels
// parse and 128 fail.
TEST(SettingsTextReader, LimitsNestingTo127Levels) {
    auto nested = [](std::size_t levels) {
        // The settings object is the outermost level.
        return R"({"deep": )" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    EXPECT_TRUE(QuillonSettings::deserialize(nested(127)).ok());
    Result<QuillonSettings> too_deep = QuillonSettings::deserialize(nested(128));
    ASSERT_FALSE(too_deep.ok());
    // The prefix {"deep": takes nine columns, so the 127 opening brackets fill columns 10 to 136,
    // and the last of them, which opens level 128, is where the limit trips.
    EXPECT_EQ(too_deep.error, "recursion limit exceeded at line 1 column 136");
}

// Runs the same inputs through the reader for a parsed nlohmann::json value. It gives no place,
// reports surplus array values as "invalid length N, expected fewer elements in array" rather than
// trailing characters, and describes bad enum shapes by type and key count rather than by syntax.
TEST(SettingsValueReader, FollowsTheSameRulesWithoutPlaces) {
    const Case cases[] = {
        {"{}", nullptr, ""},
        {"[]", nullptr, ""},
        {DEFAULT_ARRAY, nullptr, ""},
        {R"({"enabled": false, "theme": [[{}]]})", [](auto& s) { s.enabled = false; }, ""},
        {R"({"abbreviations": []})", [](auto& s) { s.abbreviations.clear(); }, ""},
        {R"({"inputMethod": {"vni": null}, "hotkey": ["Alt+Shift"]})",
         [](auto& s) {
             s.inputMethod = InputMethod::Vni;
             s.hotkey.toggleLanguage = "Alt+Shift";
         },
         ""},
        {R"({"enabled": 1})", nullptr, "invalid type: integer `1`, expected a boolean"},
        {R"({"enabled": 2.0})", nullptr, "invalid type: floating point `2.0`, expected a boolean"},
        {R"({"enabled": "x\"y"})", nullptr, "invalid type: string \"x\\\"y\", expected a boolean"},
        {R"(null)", nullptr, "invalid type: null, expected struct QuillonSettings"},
        {R"({"inputMethod": 2})", nullptr, "invalid type: integer `2`, expected string or map"},
        {R"({"inputMethod": {}})", nullptr, "invalid value: map, expected map with a single key"},
        {R"({"inputMethod": {"vni": null, "viqr": null}})", nullptr,
         "invalid value: map, expected map with a single key"},
        {R"({"inputMethod": {"vni": 0}})", nullptr, "invalid type: integer `0`, expected unit"},
        {R"({"inputMethod": "Telex"})", nullptr,
         "unknown variant `Telex`, expected one of `telex`, `telex2`, `vni`, `viqr`"},
        {R"({"hotkey": ["a", "b"]})", nullptr, "invalid length 2, expected fewer elements in array"},
        {R"({"hotkey": {}})", nullptr, "missing field `toggleLanguage`"},
        {R"({"abbreviations": [["a", "b", true, 1]]})", nullptr, "invalid length 4, expected fewer elements in array"},
        {R"({"abbreviations": [["a"]]})", nullptr,
         "invalid length 1, expected struct AbbreviationEntry with 3 elements"},
        // Members are taken in ascending byte order of their keys.
        {R"({"outputEncoding": "X", "enabled": 1})", nullptr, "invalid type: integer `1`, expected a boolean"},
        {DEFAULT_ARRAY.substr(0, DEFAULT_ARRAY.size() - 1) + ",1]", nullptr,
         "invalid length 21, expected fewer elements in array"},
    };
    // nlohmann::json::parse runs first and throws on bad text, so every row here must be
    // well-formed JSON. The member order is why the row with two faults reports enabled and not
    // the unknown encoding.
    for (const Case& c : cases) expect_case(QuillonSettings::deserialize(nlohmann::json::parse(c.json)), c);
}

// The text reader takes members in the order they appear, so the same two faults give the unknown
// variant first. Only the 18-byte prefix is compared, because the rest lists the allowed names and
// the place.
TEST(SettingsTextReader, MeetsTheFirstFaultInTextOrder) {
    Result<QuillonSettings> read = QuillonSettings::deserialize(R"({"outputEncoding": "X", "enabled": 1})");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error.substr(0, 18), "unknown variant `X");
}

// The newSettings member of a parsed argument object goes through the value reader. Every failure,
// a missing key included, gets the fixed prefix naming the argument and the command, and carries
// no place.
TEST(SettingsFromCommandArg, WrapsTheReaderInTheArgumentError) {
    const std::string prefix = "invalid args `newSettings` for command `save_settings`: ";
    struct ArgCase {
        const char* args;
        std::string error;
    };
    const ArgCase cases[] = {
        {R"({"newSettings": {}})", ""},
        {R"({})", prefix + "command save_settings missing required key newSettings"},
        {R"({"newSettings": {"enabled": "x"}})", prefix + "invalid type: string \"x\", expected a boolean"},
        {R"({"newSettings": null})", prefix + "invalid type: null, expected struct QuillonSettings"},
    };
    for (const ArgCase& c : cases) {
        Result<QuillonSettings> read = settings_from_command_arg(nlohmann::json::parse(c.args));
        if (c.error.empty()) {
            ASSERT_TRUE(read.ok()) << c.args << ": " << read.error;
            EXPECT_EQ(*read.value, default_settings());
        } else {
            EXPECT_EQ(read.error, c.error) << c.args;
        }
    }
}

// The import text must be one array of entries, each in object or array form. An object entry may
// set enabled to false, unknown keys such as "note" are ignored, and trailing whitespace is
// allowed. Errors are placed as in the settings reader, for example at the closing brace in column
// 17 for an entry lacking replacement.
TEST(AbbreviationImport, ReadsOneArrayOfEntries) {
    struct ImportCase {
        std::string text;
        std::vector<AbbreviationEntry> entries;
        std::string error;
    };
    const ImportCase cases[] = {
        {R"([{"trigger": "hn", "replacement": "Hà Nội", "enabled": false, "note": 1}, ["ko", "không"]])",
         {AbbreviationEntry{"hn", "H\u00E0 N\u1ED9i", false}, AbbreviationEntry::make("ko", "kh\u00F4ng")},
         ""},
        {"[]  \n\n ", {}, ""},
        {"[] x", {}, "trailing characters at line 1 column 4"},
        {"", {}, "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF[]", {}, "expected value at line 1 column 1"},
        {R"({"trigger": "a", "replacement": "b"})", {}, "invalid type: map, expected a sequence at line 1 column 1"},
        {R"([{"trigger": "a"}])", {}, "missing field `replacement` at line 1 column 17"},
        {R"([{"replacement": "b"}])", {}, "missing field `trigger` at line 1 column 21"},
        {R"([["a"]])", {}, "invalid length 1, expected struct AbbreviationEntry with 3 elements at line 1 column 6"},
        {R"([{"trigger": "a", "replacement": "b", "trigger": "c"}])",
         {},
         "duplicate field `trigger` at line 1 column 47"},
        {R"([{"trigger": 1, "replacement": "b"}])",
         {},
         "invalid type: integer `1`, expected a string at line 1 column 14"},
    };
    for (const ImportCase& c : cases) {
        Result<std::vector<AbbreviationEntry>> read = abbreviations_from_json_text(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(read.ok()) << c.text << ": " << read.error;
            EXPECT_EQ(*read.value, c.entries) << c.text;
        } else {
            EXPECT_FALSE(read.ok()) << c.text;
            EXPECT_EQ(read.error, c.error) << c.text;
        }
    }
}

// The parsed-value variant accepts the three-element array form and, like the other value readers,
// reports a non-array with no place.
TEST(AbbreviationImport, ReadsParsedValuesToo) {
    auto read = abbreviations_from_value(nlohmann::json::parse(R"([["a", "b", false]])"));
    ASSERT_TRUE(read.ok());
    std::vector<AbbreviationEntry> expected = {AbbreviationEntry{"a", "b", false}};
    EXPECT_EQ(*read.value, expected);
    EXPECT_EQ(abbreviations_from_value(nlohmann::json::parse(R"({"a": 1})")).error,
              "invalid type: map, expected a sequence");
}

// Each reader comes with a text overload, which also rejects trailing characters, and a
// parsed-value overload; an empty toggle text is read as a valid hotkey.
TEST(TypeReaders, ReadEachTypeFromBothSources) {
    EXPECT_EQ(*HotkeySettings::deserialize(R"(["Ctrl+Space"])").value, HotkeySettings{"Ctrl+Space"});
    EXPECT_EQ(*HotkeySettings::deserialize(nlohmann::json::parse(R"({"toggleLanguage": ""})")).value,
              HotkeySettings{""});
    EXPECT_EQ(*AbbreviationEntry::deserialize(R"({"trigger": "a", "replacement": "b"})").value,
              AbbreviationEntry::make("a", "b"));
    EXPECT_EQ(*deserialize_input_method(R"("telex2")").value, InputMethod::Telex2);
    EXPECT_EQ(*deserialize_output_encoding(nlohmann::json::parse(R"({"tcvn3": null})")).value, OutputEncoding::Tcvn3);
    EXPECT_EQ(deserialize_input_method(R"("vni" 1)").error, "trailing characters at line 1 column 7");
}

// Both directions are checked for each pair, so names and codes round-trip; matching is exact, so
// a change of case or a trailing space makes the lookup fail.
TEST(NameMaps, MatchNamesExactly) {
    const std::pair<const char*, InputMethod> methods[] = {{"telex", InputMethod::Telex},
                                                           {"telex2", InputMethod::Telex2},
                                                           {"vni", InputMethod::Vni},
                                                           {"viqr", InputMethod::Viqr}};
    for (const auto& [name, code] : methods) {
        EXPECT_EQ(*input_method_from_name(name).value, code);
        EXPECT_STREQ(input_method_name(code), name);
    }
    const std::pair<const char*, OutputEncoding> encodings[] = {
        {"unicode", OutputEncoding::Unicode}, {"unicode-composed", OutputEncoding::UnicodeComposed},
        {"tcvn3", OutputEncoding::Tcvn3},     {"vni-windows", OutputEncoding::VniWindows},
        {"viqr", OutputEncoding::Viqr},       {"windows-1258", OutputEncoding::Windows1258}};
    for (const auto& [name, code] : encodings) {
        EXPECT_EQ(*output_encoding_from_name(name).value, code);
        EXPECT_STREQ(output_encoding_name(code), name);
    }
    EXPECT_FALSE(input_method_from_name("Telex").ok());
    EXPECT_FALSE(output_encoding_from_name("unicode ").ok());
}

// Indices match positions in the array form. An unknown key, including a case variant or the empty
// string, returns SETTINGS_FIELD_COUNT instead of a field index.
TEST(SettingsFieldIndex, NumbersKeysInDeclarationOrder) {
    EXPECT_EQ(settings_field_index("enabled"), 0u);
    EXPECT_EQ(settings_field_index("abbreviations"), 5u);
    EXPECT_EQ(settings_field_index("autoCorrect"), 6u);
    EXPECT_EQ(settings_field_index("autoCapitalize"), 17u);
    EXPECT_EQ(settings_field_index("excludedApps"), 19u);
    EXPECT_EQ(settings_field_index("Enabled"), SETTINGS_FIELD_COUNT);
    EXPECT_EQ(settings_field_index(""), SETTINGS_FIELD_COUNT);
}

}  // namespace
}  // namespace quillon
