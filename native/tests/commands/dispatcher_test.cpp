// The dispatcher: exact names, the argument errors of every command in table
// order, and bad input that changes nothing.
#include <string>
#include <vector>

#include "commands/command_fixture.h"

namespace quillon::testing {
namespace {

using DispatcherTest = CommandTest;

// Matching is exact: a different case, a trailing space, camelCase, an empty name and a prefix of
// a real name are all unknown.
TEST_F(DispatcherTest, NamesMatchExactly) {
    for (std::string_view name : {"Get_Settings", "get_settings ", "getSettings", "", "get_setting"}) {
        EXPECT_EQ(call(name), error("Command " + std::string(name) + " not found")) << name;
    }
    // A 1 MiB name is echoed as its first 48 characters followed by an ellipsis, so the reply
    // stays short.
    EXPECT_EQ(call(std::string(1 << 20, 'n')), error("Command " + std::string(48, 'n') + "… not found"))
        << "a name the page made up is echoed by its start only";
}

// One bad call and the exact error text the dispatcher must reply with.
struct BadCall {
    std::string name;
    std::string args;
    std::string reply;
};

// The text shared by argument errors that name a key: the key, then the command, then the reason.
std::string args_error(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// A missing required key names both the command and the key again inside the reason.
std::string missing(std::string_view key, std::string_view command) {
    return args_error(key, command, "command " + std::string(command) + " missing required key " + std::string(key));
}

// A 100000-character path; since it was never chosen, it is refused like any other path rather
// than rejected for its length.
const std::string HUGE_TEXT(100000, 'x');
// A value the page sends is echoed in an error by its first 48 characters.
const std::string MIB_TEXT(1 << 20, 'x');
// How MIB_TEXT appears inside an error message.
const std::string MIB_TEXT_SHOWN = std::string(48, 'x') + "…";
// The reply for any path that did not come from this program's file dialogs, whatever its form: a
// relative path with .., a directory, a device name or a raw disk path.
const std::string REFUSED = "Refused: the file was not chosen in this program's file dialog";

// Covers each command that takes arguments: a missing key, a wrong JSON type, a bad value,
// oversized text and refused paths.
std::vector<BadCall> bad_calls() {
    // Text that is not valid JSON, including a string holding an invalid UTF-8 byte, is reported
    // without naming any key.
    const std::string not_json = "the arguments are not a JSON text";
    // The shared ending for an index that is negative, fractional, a string, a boolean or written
    // as 0.0.
    const std::string unsigned_index = "expected an unsigned integer";
    // Notable cases: an array instead of an object counts as a missing key; 18446744073709551616
    // is 2^64, one past the largest unsigned 64-bit value, so it is parsed as floating point and
    // echoed as 18446744073709552000.0; a 1001-character replacement breaks the 1000-unit limit
    // and the error echoes the trigger cut to 48 characters; the cut counts whole characters, so
    // 47 'x' plus one multi-byte character fill the 48 before the ellipsis.
    return {
        {"get_settings", "{", "invalid args for command `get_settings`: " + not_json},
        {"get_settings", "{\"a\":\"\xFF\"}", "invalid args for command `get_settings`: " + not_json},
        {"save_settings", "{}", missing("newSettings", "save_settings")},
        {"save_settings", "[]", missing("newSettings", "save_settings")},
        {"save_settings", R"({"newSettings":5})",
         args_error("newSettings", "save_settings", "invalid type: integer `5`, expected struct QuillonSettings")},
        {"save_settings", R"({"newSettings":{"inputMethod":"VNI"}})",
         args_error("newSettings", "save_settings",
                    "unknown variant `VNI`, expected one of `telex`, `telex2`, `vni`, `viqr`")},
        {"save_settings", R"({"newSettings":{"enabled":"yes"}})",
         args_error("newSettings", "save_settings", "invalid type: string \"yes\", expected a boolean")},
        {"save_settings", R"({"newSettings":{"inputMethod":")" + MIB_TEXT + "\"}}",
         args_error("newSettings", "save_settings",
                    "unknown variant `" + MIB_TEXT_SHOWN + "`, expected one of `telex`, `telex2`, `vni`, `viqr`")},
        {"save_settings", R"({"newSettings":{"enabled":")" + MIB_TEXT + "\"}}",
         args_error("newSettings", "save_settings",
                    "invalid type: string \"" + MIB_TEXT_SHOWN + "\", expected a boolean")},
        {"save_settings", R"({"newSettings":{"inputMethod":")" + std::string(47, 'x') + "\xE1\xBB\x87\xE1\xBB\x87\"}}",
         args_error("newSettings", "save_settings",
                    "unknown variant `" + std::string(47, 'x') +
                        "\xE1\xBB\x87…`, expected one of `telex`, "
                        "`telex2`, `vni`, `viqr`")},
        {"add_abbreviation", "{}", missing("trigger", "add_abbreviation")},
        {"add_abbreviation", R"({"replacement":"x"})", missing("trigger", "add_abbreviation")},
        {"add_abbreviation", R"({"trigger":"a"})", missing("replacement", "add_abbreviation")},
        {"add_abbreviation", R"({"trigger":1,"replacement":"b"})",
         args_error("trigger", "add_abbreviation", "invalid type: integer `1`, expected a string")},
        {"add_abbreviation", R"({"trigger":null,"replacement":2})",
         args_error("trigger", "add_abbreviation", "invalid type: null, expected a string")},
        {"add_abbreviation", R"({"trigger":"a","replacement":["x"]})",
         args_error("replacement", "add_abbreviation", "invalid type: sequence, expected a string")},
        {"add_abbreviation", R"({"trigger":")" + MIB_TEXT + R"(","replacement":")" + std::string(1001, 'r') + "\"}",
         "The replacement of \"" + MIB_TEXT_SHOWN +
             "\" is too long: an abbreviation can type at most 1000 "
             "characters (UTF-16 units)"},
        {"add_abbreviation", "{\"trigger\":\"\xC3\",\"replacement\":\"b\"}",
         "invalid args for command `add_abbreviation`: " + not_json},
        {"delete_abbreviation", "{}", missing("index", "delete_abbreviation")},
        {"delete_abbreviation", R"({"index":-1})",
         args_error("index", "delete_abbreviation", "invalid value: integer `-1`, " + unsigned_index)},
        {"delete_abbreviation", R"({"index":1.5})",
         args_error("index", "delete_abbreviation", "invalid type: floating point `1.5`, " + unsigned_index)},
        {"delete_abbreviation", R"({"index":0.0})",
         args_error("index", "delete_abbreviation", "invalid type: floating point `0.0`, " + unsigned_index)},
        {"delete_abbreviation", R"({"index":18446744073709551616})",
         args_error("index", "delete_abbreviation",
                    "invalid type: floating point `18446744073709552000.0`, " + unsigned_index)},
        {"delete_abbreviation", R"({"index":"0"})",
         args_error("index", "delete_abbreviation", "invalid type: string \"0\", " + unsigned_index)},
        {"delete_abbreviation", R"({"index":true})",
         args_error("index", "delete_abbreviation", "invalid type: boolean `true`, " + unsigned_index)},
        {"import_abbreviations", "{}", missing("filePath", "import_abbreviations")},
        {"import_abbreviations", R"({"filePath":3})",
         args_error("filePath", "import_abbreviations", "invalid type: integer `3`, expected a string")},
        {"import_abbreviations", R"({"filePath":"C:\\Users\\standin\\..\\standin\\list.json"})", REFUSED},
        {"import_abbreviations", R"({"filePath":"C:\\Users\\standin"})", REFUSED},
        {"import_abbreviations", R"({"filePath":"CON"})", REFUSED},
        {"import_abbreviations", R"({"filePath":"\\\\.\\PhysicalDrive0"})", REFUSED},
        {"import_abbreviations", "{\"filePath\":\"" + HUGE_TEXT + "\"}", REFUSED},
        {"export_abbreviations", "{}", missing("filePath", "export_abbreviations")},
        {"export_abbreviations", R"({"filePath":{}})",
         args_error("filePath", "export_abbreviations", "invalid type: map, expected a string")},
        {"export_abbreviations", R"({"filePath":"..\\..\\Windows\\win.ini"})", REFUSED},
        {"export_abbreviations", R"({"filePath":"C:\\Users\\standin\\AppData\\Roaming"})", REFUSED},
        {"export_abbreviations", R"({"filePath":"NUL"})", REFUSED},
        {"log_js", "{}", missing("msg", "log_js")},
        {"log_js", R"({"msg":false})", args_error("msg", "log_js", "invalid type: boolean `false`, expected a string")},
        {"select_open_file_dialog", "{}", missing("filterType", "select_open_file_dialog")},
        {"select_open_file_dialog", R"({"filterType":1})",
         args_error("filterType", "select_open_file_dialog", "invalid type: integer `1`, expected a string")},
        {"select_save_file_dialog", R"({"filterType":null})",
         args_error("filterType", "select_save_file_dialog", "invalid type: null, expected a string")},
        {"convert_clipboard", R"({"toEnc":"VNI"})", missing("fromEnc", "convert_clipboard")},
        {"convert_clipboard", R"({"fromEnc":"VNI"})", missing("toEnc", "convert_clipboard")},
        {"convert_clipboard", R"({"fromEnc":1,"toEnc":2})",
         args_error("fromEnc", "convert_clipboard", "invalid type: integer `1`, expected a string")},
        {"convert_file", R"({"fromEnc":"VNI","toEnc":"UNICODE"})", missing("filePath", "convert_file")},
        {"convert_file", R"({"filePath":"a.txt","fromEnc":"VNI"})", missing("toEnc", "convert_file")},
        {"convert_file", R"({"filePath":"a.txt","fromEnc":-2,"toEnc":"VNI"})",
         args_error("fromEnc", "convert_file", "invalid type: integer `-2`, expected a string")},
        {"convert_file", R"({"filePath":"C:\\Users\\standin\\a.txt","fromEnc":"VNI","toEnc":"UNICODE"})", REFUSED},
        {"convert_file", "{\"filePath\":\"" + HUGE_TEXT + "\",\"fromEnc\":\"VNI\",\"toEnc\":\"UNICODE\"}", REFUSED},
        {"set_autostart", "{}", missing("enabled", "set_autostart")},
        {"set_autostart", R"({"enabled":"true"})",
         args_error("enabled", "set_autostart", "invalid type: string \"true\", expected a boolean")},
        {"set_autostart", R"({"enabled":")" + MIB_TEXT + "\"}",
         args_error("enabled", "set_autostart", "invalid type: string \"" + MIB_TEXT_SHOWN + "\", expected a boolean")},
        {"set_autostart", R"({"enabled":1})",
         args_error("enabled", "set_autostart", "invalid type: integer `1`, expected a boolean")},
    };
}

// Each bad call gets its exact reply and leaves the files, the registry, the
// clipboard and AppState as they were.
TEST_F(DispatcherTest, BadArgumentsAreRefusedAndChangeNothing) {
    // Seeds a file to import, a file to convert, clipboard text and a Run value, so a bad call
    // that reached any of them would show.
    files.put_file("C:\\Users\\standin\\list.json", R"([{"trigger":"a","replacement":"b"}])");
    files.put_file("C:\\Users\\standin\\a.txt", "AÙ");
    clipboard.hold_utf8_text("AÙ");
    registry.put_text(RUN_KEY, u"Quillon", u"\"C:\\old.exe\" --background");
    // A valid save first, so the settings file exists on disk and is part of the snapshot.
    ASSERT_TRUE(call("save_settings", R"({"newSettings":{"enabled":false}})").ok());
    // Every file and its content, compared again after each bad call.
    const auto files_before = disk();
    const QuillonSettings settings_before = app_state.settings;
    for (const BadCall& bad : bad_calls()) {
        // Arguments are cut to 80 characters in the failure message, since some are a MiB long.
        EXPECT_EQ(call(bad.name, bad.args), error(bad.reply)) << bad.name << " " << bad.args.substr(0, 80);
        EXPECT_EQ(disk(), files_before) << bad.name;
        EXPECT_EQ(app_state.settings, settings_before) << bad.name;
    }
    // The clipboard, the registry and the dialogs are checked once at the end: no bad call changed
    // them, and no dialog was opened even for the refused paths.
    EXPECT_EQ(clipboard.held_text(), u"AÙ");
    EXPECT_EQ(registry.text(RUN_KEY, u"Quillon"), u"\"C:\\old.exe\" --background");
    EXPECT_TRUE(dialogs.calls().empty());
}

// Commands without arguments take whatever object the page sends.
TEST_F(DispatcherTest, CommandsWithoutArgumentsIgnoreThem) {
    // Unknown keys in the argument object are ignored.
    EXPECT_EQ(call("get_version", R"({"unused":[1,2]})"), ok(VERSION_REPLY));
    // A null argument text is accepted as well.
    EXPECT_EQ(call("get_version", "null"), ok(VERSION_REPLY));
}

}  // namespace
}  // namespace quillon::testing
