// The tool and log commands through dispatch_command: the page's log lines,
// the version, the file dialogs and the two conversion tools.
#include <string>
#include <vector>

#include "commands/command_fixture.h"
#include "app/debug_log.h"
#include "text/utf.h"

namespace quillon::testing {
namespace {

using ToolCommandsTest = CommandTest;

TEST_F(ToolCommandsTest, LogJsAddsThePagesLineUnchangedAndGetDebugLogsDrainsThem) {
    // Drains lines left by earlier work, so the first reply holds only this test's two lines.
    take_debug_logs();
    EXPECT_EQ(call("log_js", R"({"msg":""})"), ok("null"));
    EXPECT_EQ(call("log_js", R"({"msg":" two\nlines \"quoted\" "})"), ok("null"));
    // Each message gets the "[JS] " prefix with nothing trimmed or escaped away, even the empty
    // one.
    EXPECT_EQ(call("get_debug_logs"), ok(R"(["[JS] ","[JS]  two\nlines \"quoted\" "])"));
    // The first get drained the buffer, so the second replies an empty list.
    EXPECT_EQ(call("get_debug_logs"), ok("[]"));
}

TEST_F(ToolCommandsTest, GetVersionRepliesTheProgramsVersion) { EXPECT_EQ(call("get_version"), ok(VERSION_REPLY)); }

// Queued answers are used in call order: a path, a cancel, a failure, then another path.
TEST_F(ToolCommandsTest, DialogsPickTheirFilterAndReplyThePathOrNull) {
    dialogs.answer_path("C:\\Users\\standin\\Tài liệu\\list");  // a typed name keeps no extension
    dialogs.answer_cancel();
    // A failing dialog replies null, the same as a cancel.
    dialogs.answer_failure(0x3002);
    dialogs.answer_path("D:\\notes.txt");
    EXPECT_EQ(call("select_open_file_dialog", R"({"filterType":"json"})"),
              ok(R"("C:\\Users\\standin\\Tài liệu\\list")"));
    // Only the exact "json" picks the json filter; "JSON" here and "json " below both fall back to
    // the text filter.
    EXPECT_EQ(call("select_save_file_dialog", R"({"filterType":"JSON"})"), ok("null"));
    EXPECT_EQ(call("select_open_file_dialog", R"({"filterType":"text"})"), ok("null"));
    EXPECT_EQ(call("select_save_file_dialog", R"({"filterType":"json "})"), ok(R"("D:\\notes.txt")"));
    using Call = StandinFileDialogs::Call;
    const std::vector<Call> expected = {
        {FileDialogKind::open, FileDialogFilter::json},
        {FileDialogKind::save, FileDialogFilter::text},
        {FileDialogKind::open, FileDialogFilter::text},
        {FileDialogKind::save, FileDialogFilter::text},
    };
    EXPECT_EQ(dialogs.calls(), expected);
    // Only paths a dialog returned are remembered, kept apart by dialog kind; cancels and failures
    // add nothing.
    EXPECT_EQ(context.chosen_files.opened, (std::set<std::string, std::less<>>{"C:\\Users\\standin\\Tài liệu\\list"}));
    EXPECT_EQ(context.chosen_files.saved, (std::set<std::string, std::less<>>{"D:\\notes.txt"}));
}

TEST_F(ToolCommandsTest, ConvertClipboardConvertsTheTextInPlace) {
    struct Case {
        std::string text, from, to, result;
    };
    // An empty clipboard text converts to an empty text.
    const std::vector<Case> cases = {
        {"Á", "UNICODE", "VNI", "AÙ"},
        {"ÔÙ", "VNI", "UNICODE", "Ớ"},
        {"Việt", "vni", "UNICODE", "Việt"},
        {"", "UNICODE", "TCVN3", ""},
    };
    for (const Case& c : cases) {
        clipboard.hold_utf8_text(c.text);
        EXPECT_EQ(call("convert_clipboard", R"({"fromEnc":)" + quoted(c.from) + R"(,"toEnc":)" + quoted(c.to) + "}"),
                  ok("null"));
        // The clipboard holds UTF-16, so the expected result is converted before comparing.
        EXPECT_EQ(clipboard.held_text(), utf8_to_utf16(c.result)) << c.text;
    }
}

TEST_F(ToolCommandsTest, ConvertClipboardReportsWhatFailed) {
    clipboard.hold_no_text();
    // With no text to read, nothing is written back.
    EXPECT_EQ(call("convert_clipboard", R"({"fromEnc":"VNI","toEnc":"UNICODE"})"),
              error("Clipboard is empty or does not contain valid text"));
    EXPECT_FALSE(clipboard.held_text().has_value());
    clipboard.hold_utf8_text("Á");
    clipboard.fail(ClipboardCall::SetUnicodeText);
    EXPECT_EQ(call("convert_clipboard", R"({"fromEnc":"UNICODE","toEnc":"VNI"})"),
              error("Failed to write converted text back to clipboard"));
    // After a failed write the clipboard has been closed again.
    EXPECT_FALSE(clipboard.is_open());
}

class ConvertFileTest : public CommandTest {
protected:
    // The path is chosen in the open dialog, so convert_file accepts it.
    std::string file = choose_to_open("C:\\Users\\standin\\văn bản.txt");

    Result<std::string> convert(std::string_view from, std::string_view to) {
        return call("convert_file", R"({"filePath":)" + quoted(file) + R"(,"fromEnc":)" + quoted(from) +
                                        R"(,"toEnc":)" + quoted(to) + "}");
    }
};

TEST_F(ConvertFileTest, ConvertsTheFileAndReplacesItWhole) {
    files.put_file(file, "Tie\xC3\xA1ng Vie\xC3\xA4t");  // VNI "TieÁng VieÄt", read as Windows-1252
    EXPECT_EQ(convert("VNI", "UNICODE"), ok("null"));
    EXPECT_EQ(files.file_content(file), "Tiếng Việt");
    EXPECT_EQ(convert("UNICODE", "UNICODE"), ok("null"));  // still rewritten, with the same text
    EXPECT_EQ(files.file_content(file), "Tiếng Việt");
    // The write goes through a .tmp file that is gone once the file is replaced.
    EXPECT_FALSE(files.file_content(file + ".tmp").has_value());
}

TEST_F(ConvertFileTest, AFileThatIsNotUtf8IsLeftAlone) {
    files.put_file(file, "Ti\xEA\xF1g");  // a single-byte code page
    EXPECT_EQ(convert("VNI", "UNICODE"),
              error("Failed to read file: the file is not UTF-8 text (invalid byte at offset 2)"));
    // A read failure leaves the bytes untouched.
    EXPECT_EQ(files.file_content(file), "Ti\xEA\xF1g");
    // Reading fails before any conversion, so the reply is the same for every source encoding.
    EXPECT_EQ(convert("VNI", "UNICODE"), convert("TCVN3", "UNICODE"));
}

TEST_F(ConvertFileTest, AMissingFileOrAFolderCannotBeRead) {
    EXPECT_EQ(convert("VNI", "UNICODE"), error("Failed to read file: The system cannot find the file specified."));
    files.put_folder(file);
    // A folder at the path is refused and is still a folder afterwards.
    EXPECT_FALSE(convert("VNI", "UNICODE").ok());
    EXPECT_TRUE(files.is_folder(file));
}

// The user's only copy survives a write that fails half-way.
TEST_F(ConvertFileTest, AFailedWriteLeavesTheOriginalIntact) {
    files.put_file(file, "AÙ");
    // The write of the temporary copy fails, so the original is never replaced.
    files.fail(FileOperation::WriteFile, "There is not enough space on the disk.", "văn bản");
    EXPECT_EQ(convert("VNI", "UNICODE"),
              error("Failed to write file: Could not write " + file + ".tmp: There is not enough space on the disk."));
    EXPECT_EQ(files.file_content(file), "AÙ");
    // The failed temporary copy is not left behind.
    EXPECT_FALSE(files.file_content(file + ".tmp").has_value());
}

}  // namespace
}  // namespace quillon::testing
