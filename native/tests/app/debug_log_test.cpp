/*
 * Checks the debug log: an in-memory buffer that debug_log fills and take_debug_logs drains, and a
 * file writer started by start_file_logger_once that writes each later line, tagged "[CORE] ", to
 * quillon_debug.log in the TEMP folder. Most tests use the fixture's scripted environment and file
 * system, which keeps a journal of every file operation and can be told to fail one. Lines reach
 * the file through a LogChannel that the writer reads. So each file test does its logging inside
 * run_in_own_context and reads the file only after that context has ended.
 */
#include "support/keyboard_fixture.h"

#include <chrono>
#include <thread>

namespace quillon::testing {
namespace {

using DebugLogTest = KeyboardTest;

// The file the writer uses when TEMP is C:\Temp, with or without a trailing backslash.
constexpr const char* LOG_PATH = "C:\\Temp\\quillon_debug.log";
// The error the scripted append reports, as a file held by another program does.
constexpr const char* SHARING_VIOLATION_TEXT =
    "The process cannot access the file because it is being used by another process.";

std::string numbered(int i) { return "line " + std::to_string(i); }

TEST_F(DebugLogTest, AtAThousandLinesTheOldest500GoBeforeTheNextIsAdded) {
    // 999 lines and then the thousandth: the buffer holds all 1000 without dropping any.
    for (int i = 1; i <= 999; ++i) debug_log(numbered(i));
    debug_log(numbered(1000));
    std::vector<std::string> lines = take_debug_logs();
    ASSERT_EQ(lines.size(), 1000U);

    for (int i = 1; i <= 1001; ++i) debug_log(numbered(i));
    lines = take_debug_logs();
    ASSERT_EQ(lines.size(), 501U);
    EXPECT_EQ(lines.front(), numbered(501));
    EXPECT_EQ(lines.back(), numbered(1001));
}

TEST_F(DebugLogTest, TakingDrainsTheLinesOldestFirst) {
    // A drained buffer gives an empty list, not an error.
    EXPECT_TRUE(take_debug_logs().empty());
    debug_log("first");
    debug_log("second");
    EXPECT_EQ(take_debug_logs(), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(take_debug_logs().empty());
}

// Runs a program's worth of logging in a context of its own; when the
// context goes, its writer has written every line sent to it.
template <typename Body>
void run_in_own_context(const Ports& ports, Body body) {
    ScopedProgramContext run{ports};
    body();
}

TEST_F(DebugLogTest, TheWriterReplacesAnOldFileWithThisRunsTaggedLines) {
    environment.set_variable(u"TEMP", u"C:\\Temp");
    // A file left by an earlier run; the writer removes it before writing, so none of its text
    // survives.
    files.put_file(LOG_PATH, "[CORE] a line of an earlier run\n");
    std::vector<std::string> buffered;
    run_in_own_context(scripted_ports(), [&] {
        // Logged before any writer exists: it is kept in the buffer, one of the four lines below,
        // but never reaches the file.
        debug_log("before the writer");
        start_file_logger_once();
        start_file_logger_once();  // one writer only
        debug_log("one");
        // A line containing a newline gets one tag and is written as it is, so it shows in the
        // file as two text lines.
        debug_log("two\nlines");
        debug_log("Tiếng Việt");
        buffered = take_debug_logs();
    });
    EXPECT_EQ(files.file_content(LOG_PATH), "[CORE] one\n[CORE] two\nlines\n[CORE] Tiếng Việt\n");
    EXPECT_EQ(buffered.size(), 4U);
}

TEST_F(DebugLogTest, WithoutTempNothingIsWrittenAndTheBufferStillWorks) {
    // TEMP is never set, so the writer has no folder, and the empty journal shows it tried no file
    // operation at all.
    run_in_own_context(scripted_ports(), [&] {
        start_file_logger_once();
        debug_log("kept in memory");
        EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"kept in memory"});
    });
    EXPECT_TRUE(files.journal().empty());
}

TEST_F(DebugLogTest, ATempThatIsNotValidUnicodeCountsAsUnset) {
    // A lone high surrogate has no UTF-8 form, so no path can be made and TEMP is treated as
    // missing.
    environment.set_variable(u"TEMP", std::u16string(u"C:\\T") + char16_t{0xD800});
    run_in_own_context(scripted_ports(), [&] {
        start_file_logger_once();
        debug_log("lost");
    });
    EXPECT_TRUE(files.journal().empty());
}

TEST_F(DebugLogTest, LinesLoggedWhileAnotherProgramHoldsTheFileAreMissing) {
    // The trailing backslash still leads to LOG_PATH.
    environment.set_variable(u"TEMP", u"C:\\Temp\\");
    files.put_folder("C:\\Temp");
    // Every append to LOG_PATH fails with the sharing violation until heal is called.
    files.fail(FileOperation::AppendFile, SHARING_VIOLATION_TEXT, LOG_PATH);
    run_in_own_context(scripted_ports(), [&] {
        start_file_logger_once();
        debug_log("while held");
        // Waits until the writer has tried and failed to append the first line; healing earlier
        // could let that line through.
        files.wait_for_appends(1);
        files.heal();
        debug_log("after release");
    });
    // The line that failed is dropped, not retried.
    EXPECT_EQ(files.file_content(LOG_PATH), "[CORE] after release\n");
}

TEST_F(DebugLogTest, AFailedDeleteOfTheOldFileIsIgnored) {
    environment.set_variable(u"TEMP", u"C:\\Temp");
    files.put_file(LOG_PATH, "[CORE] old\n");
    // The removal fails, so the old file stays and the writer appends after its content.
    files.fail(FileOperation::RemoveFile, std::string(ACCESS_DENIED_TEXT));
    run_in_own_context(scripted_ports(), [&] {
        start_file_logger_once();
        debug_log("new");
    });
    EXPECT_EQ(files.file_content(LOG_PATH), "[CORE] old\n[CORE] new\n");
}

// A page can send a line of megabytes to log_js: the log keeps its start and
// says how long it was, never splitting a character.
TEST(BoundedLogLineTest, LongLinesAreCutAndSaySo) {
    const std::string at_limit(LOG_LINE_LIMIT, 'a');
    // LOG_LINE_LIMIT - 1 bytes plus a 3-byte letter make limit + 2 bytes. The letter would cross
    // the limit, so the cut falls before it, keeping limit - 1 bytes.
    const std::string vietnamese = std::string(LOG_LINE_LIMIT - 1, 'a') + "ệ";  // 3 bytes across the limit
    // 4 << 20 is 4194304 bytes, the count the cut notice reports.
    const std::string huge(4 << 20, 'x');
    const std::pair<std::string, std::string> rows[] = {
        {"short", "short"},
        {at_limit, at_limit},
        {at_limit + "b", at_limit + " [cut: " + std::to_string(LOG_LINE_LIMIT + 1) + " bytes]"},
        {vietnamese, std::string(LOG_LINE_LIMIT - 1, 'a') + " [cut: " + std::to_string(LOG_LINE_LIMIT + 2) + " bytes]"},
        {huge, std::string(LOG_LINE_LIMIT, 'x') + " [cut: 4194304 bytes]"},
    };
    for (const auto& [line, kept] : rows) EXPECT_EQ(bounded_log_line(line), kept) << line.size();
}

TEST_F(DebugLogTest, TheBufferAndTheFileHoldOnlyTheCutLine) {
    environment.set_variable(u"TEMP", u"C:\\Temp");
    files.put_folder("C:\\Temp");
    std::vector<std::string> buffered;
    run_in_own_context(scripted_ports(), [&] {
        start_file_logger_once();
        // 5 bytes of "[JS] " and 1 << 20 bytes of text make 1048581, the size the notice reports.
        debug_log("[JS] " + std::string(1 << 20, 'y'));
        buffered = take_debug_logs();
    });
    ASSERT_EQ(buffered.size(), 1U);
    EXPECT_LT(buffered[0].size(), LOG_LINE_LIMIT + 64);
    EXPECT_TRUE(buffered[0].ends_with(" [cut: 1048581 bytes]")) << buffered[0].substr(LOG_LINE_LIMIT);
    // The file's own tag is added after the cut, so the file line is the buffered line with
    // "[CORE] " in front.
    EXPECT_TRUE(files.file_content(LOG_PATH) == "[CORE] " + buffered[0] + "\n");
}

// A program that runs for weeks logs without end; the file starts over
// instead of growing past its limit.
TEST_F(DebugLogTest, TheFileStartsOverBeforeItPassesItsLimit) {
    environment.set_variable(u"TEMP", u"C:\\Temp");
    files.put_folder("C:\\Temp");
    // 16 bytes under LOG_LINE_LIMIT, so no line is cut.
    const std::string line(LOG_LINE_LIMIT - 16, 'z');
    // Enough lines to fill LOG_FILE_LIMIT even without tags, plus ten, so the file must pass its
    // limit at least once.
    const std::size_t lines_to_pass_limit = LOG_FILE_LIMIT / line.size() + 10;
    run_in_own_context(scripted_ports(), [&] {
        start_file_logger_once();
        for (std::size_t i = 0; i < lines_to_pass_limit; ++i) debug_log(line);
    });
    const std::string text = files.file_content(LOG_PATH).value_or("");
    // After starting over, the file begins with the notice and stays within the limit.
    EXPECT_LE(text.size(), LOG_FILE_LIMIT);
    EXPECT_TRUE(text.starts_with("[CORE] The log reached 8 MiB and starts over\n")) << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with(line + "\n"));
}

TEST(LogFilePathTest, JoinsTheFileNameToTheFolder) {
    EXPECT_EQ(log_file_path(u"C:\\Temp"), "C:\\Temp\\quillon_debug.log");
    // A trailing backslash is not doubled.
    EXPECT_EQ(log_file_path(u"C:\\Temp\\"), "C:\\Temp\\quillon_debug.log");
    // A non-ASCII folder name comes out as UTF-8.
    EXPECT_EQ(log_file_path(u"C:\\Thư mục"), "C:\\Thư mục\\quillon_debug.log");
    // A lone low surrogate has no UTF-8 form, so there is no path.
    EXPECT_EQ(log_file_path(std::u16string(1, char16_t{0xDC00})), std::nullopt);
}

// The last lines of a process about to end: the channel is drained only once
// the writer has dealt with every line, which it shows by asking for the next.
TEST(LogChannelTest, DrainedOnceTheReceiverAsksForTheLineAfterTheLast) {
    LogChannel channel;
    channel.send("one");
    channel.send("two");
    // Lines are still queued, so the channel is not drained.
    EXPECT_FALSE(channel.wait_until_drained(std::chrono::milliseconds(1)));
    EXPECT_EQ(channel.receive(), "one");
    EXPECT_EQ(channel.receive(), "two");
    // "two" is still being written.
    EXPECT_FALSE(channel.wait_until_drained(std::chrono::milliseconds(1)));
    // This third receive waits on the empty channel. That wait is what marks "two" as done, and
    // close later wakes it with nullopt.
    std::thread receiver([&] { EXPECT_EQ(channel.receive(), std::nullopt); });
    EXPECT_TRUE(channel.wait_until_drained(std::chrono::seconds(10)));
    // Close lets the waiting receive return nullopt, so join can finish.
    channel.close();
    receiver.join();
}

}  // namespace
}  // namespace quillon::testing
