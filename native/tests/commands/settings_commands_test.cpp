// The settings commands through dispatch_command: what they reply, what they
// store in AppState, write to settings.json and hand to the keyboard side.
#include <string>
#include <vector>

#include "commands/command_fixture.h"
#include "testing/standin/file_system_relay.h"
#include "keyboard/hook_state.h"

namespace quillon::testing {
namespace {

class SettingsCommandsTest : public CommandTest {
protected:
    void SetUp() override { start_keyboard(); }

    static QuillonSettings with_abbreviations(std::vector<AbbreviationEntry> entries) {
        QuillonSettings settings = default_settings();
        settings.abbreviations = std::move(entries);
        return settings;
    }
    static Result<std::string> settings_reply(const QuillonSettings& settings) {
        return ok(settings.serialize(JsonStyle::Compact));
    }
    void fail_settings_writes() { files.fail(FileOperation::WriteFile, "Access is denied.", "settings.json"); }
    std::string settings_write_error() { return "Could not write " + settings_path() + ".tmp: Access is denied."; }
};

TEST_F(SettingsCommandsTest, GetSettingsRepliesTheCompactRecordInDeclarationOrder) {
    EXPECT_EQ(call("get_settings"), ok(default_settings().serialize(JsonStyle::Compact)));
    app_state.settings.excludedApps = {"game.exe"};
    const std::string settings = call("get_settings").value.value();
    EXPECT_EQ(settings.substr(0, 50), R"({"enabled":true,"inputMethod":"telex","outputEncod)");
    EXPECT_TRUE(settings.ends_with(R"("osdPosition":"bottom-center","excludedApps":["game.exe"]})"));
}

TEST_F(SettingsCommandsTest, SaveSettingsStoresWritesAndApplies) {
    struct Case {
        std::string new_settings;
        QuillonSettings stored;
    };
    QuillonSettings vni_off = default_settings();
    vni_off.enabled = false;
    vni_off.inputMethod = InputMethod::Vni;
    QuillonSettings empty_list = default_settings();
    empty_list.abbreviations.clear();
    const std::vector<Case> cases = {
        {"{}", default_settings()},  // every missing key takes its default
        {R"({"enabled":false,"inputMethod":"vni","futureKey":{"x":[1]},"other":null})", vni_off},
        {R"({"abbreviations":[]})", empty_list},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call("save_settings", R"({"newSettings":)" + c.new_settings + "}"), ok("null")) << c.new_settings;
        EXPECT_EQ(app_state.settings, c.stored) << c.new_settings;
        EXPECT_EQ(settings_file(), c.stored.serialize(JsonStyle::Pretty)) << c.new_settings;
        EXPECT_EQ(state().settings, c.stored) << c.new_settings;
        EXPECT_EQ(state().vietnamese_mode, c.stored.enabled) << c.new_settings;
    }
}

// settings.json cannot be written: the page hears why, AppState holds the new
// values and typing follows the old ones.
TEST_F(SettingsCommandsTest, SaveSettingsWithAFailedWriteKeepsTheNewRecordButNotTheKeyboardSide) {
    fail_settings_writes();
    EXPECT_EQ(call("save_settings", R"({"newSettings":{"inputMethod":"viqr"}})"), error(settings_write_error()));
    EXPECT_EQ(app_state.settings.inputMethod, InputMethod::Viqr);
    EXPECT_EQ(state().settings.inputMethod, InputMethod::Telex);
    EXPECT_FALSE(settings_file().has_value());
}

TEST_F(SettingsCommandsTest, AbbreviationCommandsReplyTheStoredRecord) {
    const AbbreviationEntry vn = AbbreviationEntry::make("vn", "Việt Nam");
    const AbbreviationEntry dc = AbbreviationEntry::make("dc", "được");
    const AbbreviationEntry ko = AbbreviationEntry::make("ko", "không");
    const AbbreviationEntry hn = AbbreviationEntry::make("hn", "Hà Nội");
    const AbbreviationEntry odd = AbbreviationEntry::make("", "a \"quoted\"\nline");
    struct Case {
        std::string name;
        std::string args;
        std::vector<AbbreviationEntry> after;
    };
    const std::vector<Case> cases = {
        {"add_abbreviation", R"({"trigger":"hn","replacement":"Hà Nội"})", {vn, dc, ko, hn}},
        {"add_abbreviation", R"({"trigger":"hn","replacement":"Hà Nội"})", {vn, dc, ko, hn, hn}},  // kept twice
        {"add_abbreviation", R"({"trigger":"","replacement":"a \"quoted\"\nline"})", {vn, dc, ko, hn, hn, odd}},
        {"delete_abbreviation", R"({"index":6})", {vn, dc, ko, hn, hn, odd}},  // past the end: nothing removed
        {"delete_abbreviation", R"({"index":18446744073709551615})", {vn, dc, ko, hn, hn, odd}},
        {"delete_abbreviation", R"({"index":3})", {vn, dc, ko, hn, odd}},
        {"delete_abbreviation", R"({"index":0})", {dc, ko, hn, odd}},
    };
    for (const Case& c : cases) {
        files.remove_file(settings_path());
        const QuillonSettings expected = with_abbreviations(c.after);
        EXPECT_EQ(call(c.name, c.args), settings_reply(expected)) << c.name << " " << c.args;
        EXPECT_EQ(app_state.settings, expected) << c.args;
        EXPECT_EQ(settings_file(), expected.serialize(JsonStyle::Pretty)) << c.args;  // written even when unchanged
        EXPECT_EQ(state().settings, expected) << c.args;
    }
}

// The hotkey switched to English while AppState still says Vietnamese: a
// command that hands AppState's record over switches the keyboard side back.
TEST_F(SettingsCommandsTest, AddingAnAbbreviationAfterAHotkeyToggleRestoresTheStoredMode) {
    {
        HookStateGuard guard = lock_hook_state();
        toggle_mode(guard.state());
    }
    ASSERT_FALSE(state().vietnamese_mode);
    ASSERT_TRUE(call("add_abbreviation", R"({"trigger":"a","replacement":"b"})").ok());
    EXPECT_TRUE(state().vietnamese_mode);
}

// The mode that such a command restores reaches the pages as well as the
// tray: the settings page must not go on showing the hotkey's mode. The
// reverse too: a hotkey toggle to Vietnamese while the stored mode is English.
TEST_F(SettingsCommandsTest, ACommandThatRestoresTheStoredModeTellsThePages) {
    const std::string list = choose_to_open("C:\\Users\\standin\\list.json");
    files.put_file(list, R"([{"trigger":"x","replacement":"y"}])");
    connect_desktop();
    for (const bool stored : {true, false}) {
        for (auto [name, args] : std::vector<std::pair<std::string, std::string>>{
                 {"add_abbreviation", R"({"trigger":"a","replacement":"b"})"},
                 {"delete_abbreviation", R"({"index":0})"},
                 {"import_abbreviations", R"({"filePath":)" + quoted(list) + "}"},
             }) {
            app_state.settings.enabled = stored;
            update_keyboard_settings(app_state.settings.clone());
            ASSERT_EQ(toggle_keyboard_language(), !stored);
            desktop.run_all_tasks();
            const std::size_t heard_before = desktop.events().size();
            ASSERT_TRUE(call(name, args).ok()) << name;
            ASSERT_EQ(state().vietnamese_mode, stored) << name;
            const std::vector<EmittedEvent> events = desktop.events();
            const std::vector<EmittedEvent> heard(events.begin() + static_cast<std::ptrdiff_t>(heard_before),
                                                  events.end());
            EXPECT_EQ(heard, (std::vector<EmittedEvent>{{"language-toggled", stored ? "true" : "false"},
                                                        {"show-osd", stored ? "true" : "false"}}))
                << name << " with enabled " << stored;
        }
    }
}

// A save from the page that keeps the mode tells the pages nothing, so that
// the page that saved does not hear its own save back.
TEST_F(SettingsCommandsTest, ASaveThatKeepsTheModeTellsThePagesNothing) {
    connect_desktop();
    ASSERT_TRUE(call("save_settings", R"({"newSettings":{"inputMethod":"vni"}})").ok());
    EXPECT_TRUE(desktop.events().empty());
}

// A failed write of settings.json puts the previous list back, so that
// AppState agrees with the rows the page still shows; the keyboard side is
// not touched.
TEST_F(SettingsCommandsTest, AFailedWriteUndoesTheAbbreviationChange) {
    const std::string list = choose_to_open("C:\\Users\\standin\\list.json");
    files.put_file(list, R"([{"trigger":"x","replacement":"y"}])");
    fail_settings_writes();
    for (auto [name, args] : std::vector<std::pair<std::string, std::string>>{
             {"add_abbreviation", R"({"trigger":"a","replacement":"b"})"},
             {"delete_abbreviation", R"({"index":0})"},
             {"import_abbreviations", R"({"filePath":)" + quoted(list) + "}"},
         }) {
        EXPECT_EQ(call(name, args), error(settings_write_error())) << name;
        EXPECT_EQ(app_state.settings, default_settings()) << name;
        EXPECT_EQ(state().settings, default_settings()) << name;
        EXPECT_FALSE(settings_file().has_value()) << name;
    }
}

TEST_F(SettingsCommandsTest, ImportReplacesTheListWithTheFilesEntries) {
    const std::string list = choose_to_open("C:\\Users\\standin\\Tài liệu\\list.json");
    struct Case {
        std::string content;
        std::vector<AbbreviationEntry> after;
    };
    AbbreviationEntry off = AbbreviationEntry::make("b", "c");
    off.enabled = false;
    const std::vector<Case> cases = {
        {R"([{"trigger":"a","replacement":"x","extra":1},{"trigger":"b","replacement":"c","enabled":false}])",
         {AbbreviationEntry::make("a", "x"), off}},
        {"[{\"trigger\":\"a\",\"replacement\":\"x\"},{\"trigger\":\"a\",\"replacement\":\"x\"}]  \n",
         {AbbreviationEntry::make("a", "x"), AbbreviationEntry::make("a", "x")}},
        {"[]", {}},
        // Older editors begin a UTF-8 file with a byte-order mark.
        {"\xEF\xBB\xBF[{\"trigger\":\"a\",\"replacement\":\"x\"}]", {AbbreviationEntry::make("a", "x")}},
    };
    for (const Case& c : cases) {
        files.put_file(list, c.content);
        const QuillonSettings expected = with_abbreviations(c.after);
        EXPECT_EQ(call("import_abbreviations", R"({"filePath":)" + quoted(list) + "}"), settings_reply(expected));
        EXPECT_EQ(app_state.settings, expected);
        EXPECT_EQ(state().settings, expected);
    }
}

// A file that is not a JSON list of entries changes nothing at all.
TEST_F(SettingsCommandsTest, ImportOfABadFileChangesNothing) {
    const std::string list = choose_to_open("C:\\Users\\standin\\list.json");
    const std::string parse = "JSON parsing error (invalid format): ";
    struct Case {
        std::optional<std::string> content;  // none: no such file
        std::string reply;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "Failed to read import file: The system cannot find the file specified."},
        {"[\"caf\xE9\"]", "Failed to read import file: the file is not UTF-8 text (invalid byte at offset 5)"},
        // Only one mark, and only at the start.
        {"\xEF\xBB\xBF\xEF\xBB\xBF[]", parse + "expected value at line 1 column 1"},
        {" \xEF\xBB\xBF[]", parse + "expected value at line 1 column 2"},
        {"", parse + "EOF while parsing a value at line 1 column 0"},
        {R"({"trigger":"a","replacement":"b"})", parse + "invalid type: map, expected a sequence at line 1 column 1"},
        {R"([{"trigger":"a"}])", parse + "missing field `replacement` at line 1 column 16"},
        {"[] x", parse + "trailing characters at line 1 column 4"},
    };
    for (const Case& c : cases) {
        files.remove_file(list);
        if (c.content) files.put_file(list, *c.content);
        const auto before = disk();
        EXPECT_EQ(call("import_abbreviations", R"({"filePath":)" + quoted(list) + "}"), error(c.reply));
        EXPECT_EQ(app_state.settings, default_settings());
        EXPECT_EQ(state().settings, default_settings());
        EXPECT_EQ(disk(), before);
    }
}

TEST_F(SettingsCommandsTest, ExportWritesThePrettyListAndReplacesAnOldFileWhole) {
    const std::string target = choose_to_save("C:\\Users\\standin\\export.json");
    files.put_file(target, "old content that is longer than the new list will be, by a good margin........");
    app_state.settings.abbreviations = {AbbreviationEntry::make("vn", "Việt \"Nam\"")};
    EXPECT_EQ(call("export_abbreviations", R"({"filePath":)" + quoted(target) + "}"), ok("null"));
    EXPECT_EQ(
        files.file_content(target),
        "[\n  {\n    \"trigger\": \"vn\",\n    \"replacement\": \"Việt \\\"Nam\\\"\",\n    \"enabled\": true\n  }\n]");
    app_state.settings.abbreviations.clear();
    EXPECT_EQ(call("export_abbreviations", R"({"filePath":)" + quoted(target) + "}"), ok("null"));
    EXPECT_EQ(files.file_content(target), "[]");
    EXPECT_FALSE(files.file_content(target + ".tmp").has_value());
}

// A write that fails half-way leaves the earlier export as it was.
TEST_F(SettingsCommandsTest, AFailedExportLeavesTheOldFileIntact) {
    const std::string target = choose_to_save("C:\\Users\\standin\\export.json");
    files.put_file(target, "[]");
    files.fail(FileOperation::WriteFile, "There is not enough space on the disk.", "export.json");
    EXPECT_EQ(call("export_abbreviations", R"({"filePath":)" + quoted(target) + "}"),
              error("Failed to write export file: Could not write " + target +
                    ".tmp: There is not enough space on the disk."));
    EXPECT_EQ(files.file_content(target), "[]");
    EXPECT_FALSE(files.file_content(target + ".tmp").has_value());
    files.heal();
    files.fail(FileOperation::ReplaceFile, "Access is denied.", "export.json");
    EXPECT_EQ(call("export_abbreviations", R"({"filePath":)" + quoted(target) + "}"),
              error("Failed to write export file: Could not replace " + target + ": Access is denied."));
    EXPECT_EQ(files.file_content(target), "[]");
}

// Only the dialog of the command's kind vouches for a path: a file chosen to
// open cannot be exported over, nor a file chosen to save imported.
TEST_F(SettingsCommandsTest, PathsOfTheOtherDialogAreRefused) {
    const std::string opened = choose_to_open("C:\\Users\\standin\\in.json");
    const std::string saved = choose_to_save("C:\\Users\\standin\\out.json");
    files.put_file(opened, "[]");
    files.put_file(saved, "[]");
    const auto before = disk();
    const Result<std::string> refused = error("Refused: the file was not chosen in this program's file dialog");
    EXPECT_EQ(call("export_abbreviations", R"({"filePath":)" + quoted(opened) + "}"), refused);
    EXPECT_EQ(call("import_abbreviations", R"({"filePath":)" + quoted(saved) + "}"), refused);
    EXPECT_EQ(call("import_abbreviations", R"({"filePath":"c:\\users\\standin\\in.json"})"), refused);
    EXPECT_EQ(disk(), before);
    EXPECT_EQ(app_state.settings, default_settings());
}

TEST_F(SettingsCommandsTest, ToggleLanguageStoresTheNewModeAndRepliesIt) {
    EXPECT_EQ(call("toggle_language"), ok("false"));
    EXPECT_FALSE(app_state.settings.enabled);
    EXPECT_EQ(settings_file(), app_state.settings.serialize(JsonStyle::Pretty));
    EXPECT_EQ(call("get_vietnamese_mode"), ok("false"));
    EXPECT_EQ(call("toggle_language"), ok("true"));
    EXPECT_TRUE(app_state.settings.enabled);
    EXPECT_EQ(call("get_vietnamese_mode"), ok("true"));
}

// In a game the toggle flips the in-game override; the stored mode is the
// plain one, so leaving the game does not bring a wrong start-up mode.
TEST_F(SettingsCommandsTest, ToggleLanguageInAGameStoresThePlainMode) {
    state().app_class = AppClass{.in_game = true};
    EXPECT_EQ(call("toggle_language"), ok("true"));  // the override is on now
    EXPECT_TRUE(app_state.settings.enabled);
    EXPECT_EQ(call("toggle_language"), ok("false"));
    EXPECT_TRUE(app_state.settings.enabled);
    EXPECT_TRUE(state().vietnamese_mode);
}

TEST_F(SettingsCommandsTest, ToggleLanguageIgnoresAFailedWrite) {
    fail_settings_writes();
    EXPECT_EQ(call("toggle_language"), ok("false"));
    EXPECT_FALSE(app_state.settings.enabled);
    EXPECT_FALSE(settings_file().has_value());
}

// Once a holder of AppState has failed inside, every command that takes it
// says so and changes nothing; toggle_language still toggles and replies.
TEST_F(SettingsCommandsTest, APoisonedLockIsReportedByEveryCommandThatTakesIt) {
    const std::string list = choose_to_open("C:\\Users\\standin\\list.json");
    const std::string target = choose_to_save("C:\\Users\\standin\\export.json");
    files.put_file(list, "[]");
    poison_app_state();
    const auto before = disk();
    const Result<std::string> poisoned = error("Lock error: poisoned lock: another task failed inside");
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"get_settings", "{}"},
        {"save_settings", R"({"newSettings":{}})"},
        {"add_abbreviation", R"({"trigger":"a","replacement":"b"})"},
        {"delete_abbreviation", R"({"index":0})"},
        {"import_abbreviations", R"({"filePath":)" + quoted(list) + "}"},
        {"export_abbreviations", R"({"filePath":)" + quoted(target) + "}"},
    };
    for (int round = 0; round < 2; ++round) {  // the mark stays
        for (const auto& [name, args] : calls) EXPECT_EQ(call(name, args), poisoned) << name;
    }
    EXPECT_EQ(disk(), before);
    EXPECT_EQ(state().settings, default_settings());
    EXPECT_EQ(call("toggle_language"), ok("false"));
    EXPECT_FALSE(state().vietnamese_mode);
    EXPECT_EQ(disk(), before);
    // Argument errors still come first: the body never runs.
    EXPECT_EQ(call("save_settings", "{}").error,
              "invalid args `newSettings` for command `save_settings`: command save_settings missing required key "
              "newSettings");
}

}  // namespace
}  // namespace quillon::testing

namespace quillon::testing {
namespace {

// A file system whose writes throw, as an allocation failure deep inside a
// write would; everything else is the stand-in's.
class ThrowingFileSystem final : public FileSystemRelay {
public:
    using FileSystemRelay::FileSystemRelay;
    Outcome write_file(std::string_view, std::string_view) override { throw std::runtime_error("out of memory"); }
};

// A command that fails inside AppState's lock is answered with its failure,
// and the lock stays poisoned for every later command.
TEST_F(SettingsCommandsTest, AFailureInsideTheLockPoisonsItForGood) {
    ThrowingFileSystem throwing(files);
    Ports throwing_ports = ports;
    throwing_ports.files = &throwing;
    CommandServices failing{app_state, throwing_ports};
    EXPECT_EQ(dispatch_command(failing, "add_abbreviation", R"({"trigger":"a","replacement":"b"})"),
              error("Command add_abbreviation failed: out of memory"));
    EXPECT_TRUE(app_state.poisoned);
    EXPECT_EQ(call("get_settings"), error("Lock error: poisoned lock: another task failed inside"));
    EXPECT_EQ(call("toggle_language"), ok("false"));
}

}  // namespace
}  // namespace quillon::testing
