// Autostart and elevation through dispatch_command, on the stand-in registry
// and process.
#include <string>
#include <vector>

#include "commands/command_fixture.h"
#ifndef _WIN32
#include "platform/posix/process.h"
#endif

namespace quillon::testing {
namespace {

// Reads the test registry's Run key through the same ports that dispatch_command uses, so each
// test sees exactly what the command wrote.
class AutostartTest : public CommandTest {
protected:
    std::optional<std::u16string> autostart() { return registry.text(RUN_KEY, u"Quillon"); }
    // Another value in the same Run key; enabling or disabling autostart removes it, except on the
    // Linux path below, where nothing is written.
    std::optional<std::u16string> earlier() { return registry.text(RUN_KEY, u"Tarrow"); }
};

TEST_F(AutostartTest, EnablingRegistersTheQuotedPathForABackgroundStart) {
    registry.put_text(RUN_KEY, u"Tarrow", u"C:\\tarrow.exe");
    EXPECT_EQ(call("set_autostart", R"({"enabled":true})"), ok("null"));
    // The path is quoted because it contains spaces, and --background follows after the closing
    // quote.
    EXPECT_EQ(autostart(), u"\"C:\\Program Files\\Quillon\\quillon.exe\" --background");
    EXPECT_FALSE(earlier().has_value());
    // Zero open keys after the call shows that every key the command opened was closed again, on
    // success as well as on failure.
    EXPECT_EQ(registry.open_key_count(), 0u);
}

TEST_F(AutostartTest, DisablingRemovesTheValueAndAMissingValueIsNoFailure) {
    registry.put_text(RUN_KEY, u"Quillon", u"\"C:\\old\\quillon.exe\" --background");
    registry.put_text(RUN_KEY, u"Tarrow", u"C:\\tarrow.exe");
    registry.put_text(RUN_KEY, u"Other", u"C:\\other.exe");
    EXPECT_EQ(call("set_autostart", R"({"enabled":false})"), ok("null"));
    // The second call finds no value to delete and still replies null, so turning autostart off
    // can be repeated.
    EXPECT_EQ(call("set_autostart", R"({"enabled":false})"), ok("null"));
    EXPECT_FALSE(autostart().has_value());
    EXPECT_FALSE(earlier().has_value());
    // Only the program's own value and the one read by earlier() are removed; an unrelated value
    // in the same key survives.
    EXPECT_EQ(registry.text(RUN_KEY, u"Other"), u"C:\\other.exe");
    EXPECT_EQ(registry.open_key_count(), 0u);
}

// A moved executable is registered again under its new path.
TEST_F(AutostartTest, StartUpRewritesThePathOfTheRunningCopy) {
    // Calls set_autostart directly rather than through the dispatcher; the second call overwrites
    // the first value with the new path.
    ASSERT_TRUE(set_autostart(registry, process, true).ok());
    process.set_executable_path("D:\\Tools\\Quillon 2\\quillon.exe");
    ASSERT_TRUE(set_autostart(registry, process, true).ok());
    EXPECT_EQ(autostart(), u"\"D:\\Tools\\Quillon 2\\quillon.exe\" --background");
}

TEST_F(AutostartTest, FailuresAreReportedWithTheirCodeOrCause) {
    process.fail_executable_path("The specified module could not be found.");
    EXPECT_EQ(call("set_autostart", R"({"enabled":true})"),
              error("Cannot get exe path: The specified module could not be found."));
    // The executable path is read before the registry is touched, so its failure leaves no key
    // opened and no value written.
    EXPECT_EQ(registry.open_key_count(), 0u);
    EXPECT_FALSE(autostart().has_value());
    registry.fail_with(5);
    // The registry's error code appears in the text, and disabling fails at the same step, so
    // removal also opens the key through RegCreateKeyExW.
    EXPECT_EQ(call("set_autostart", R"({"enabled":false})"), error("RegCreateKeyExW failed: 5"));
    EXPECT_EQ(set_autostart(registry, process, true).error, "RegCreateKeyExW failed: 5");
    EXPECT_EQ(registry.open_key_count(), 0u);
}

#ifndef _WIN32
// Linux has no Run key: turning autostart on says so instead of writing the
// stand-in registry, and turning it off still succeeds.
TEST_F(AutostartTest, OnLinuxTurningItOnSaysThereIsNone) {
    PosixProcess linux_process;
    // With the POSIX process in the ports, the command takes its no-autostart path while the test
    // registry stays in place.
    ports.process = &linux_process;
    registry.put_text(RUN_KEY, u"Tarrow", u"C:\\tarrow.exe");
    EXPECT_EQ(call("set_autostart", R"({"enabled":true})"), error(std::string(NO_AUTOSTART_TEXT)));
    EXPECT_FALSE(autostart().has_value());
    EXPECT_EQ(earlier(), u"C:\\tarrow.exe");
    EXPECT_EQ(call("set_autostart", R"({"enabled":false})"), ok("null"));
    EXPECT_EQ(registry.open_key_count(), 0u);
}
#endif

TEST_F(AutostartTest, IsRunningAsAdminRepliesTheTokensElevation) {
    EXPECT_EQ(call("is_running_as_admin"), ok("false"));
    process.set_elevated(true);
    EXPECT_EQ(call("is_running_as_admin"), ok("true"));
}

class RestartTest : public CommandTest {
protected:
    std::vector<std::string> shell_steps;

    // Records the restart hooks in call order, so a test can check which of them ran around the
    // elevated start.
    void SetUp() override {
        context.restart.before_start = [this] { shell_steps.push_back("before start"); };
        context.restart.after_failed_start = [this] { shell_steps.push_back("after failed start"); };
        context.restart.end_process = [this] { shell_steps.push_back("end process"); };
    }
};

TEST_F(RestartTest, AStartedCopyEndsThisProcess) {
    process.set_executable_path("C:\\Program Files\\Quillon\\quillon.exe");
    EXPECT_EQ(call("restart_as_admin"), ok("null"));
    EXPECT_EQ(process.elevated_starts(), std::vector<std::string>{"C:\\Program Files\\Quillon\\quillon.exe"});
    EXPECT_EQ(shell_steps, (std::vector<std::string>{"before start", "end process"}));
}

TEST_F(RestartTest, ADeclinedPromptKeepsThisInstanceRunning) {
    // Each of these answers, including 32, counts as a declined prompt: the reply carries the code
    // and the failure hook runs instead of ending the process.
    for (std::uintptr_t declined : {0u, 5u, 32u}) {
        shell_steps.clear();
        process.answer_elevated_start(declined);
        EXPECT_EQ(call("restart_as_admin"), error("ShellExecuteW failed with error code: " + std::to_string(declined)));
        EXPECT_EQ(shell_steps, (std::vector<std::string>{"before start", "after failed start"}));
    }
}

TEST_F(RestartTest, WithoutTheExecutablesPathNothingIsStarted) {
    process.fail_executable_path("Access is denied.");
    EXPECT_EQ(call("restart_as_admin"), error("Failed to get current executable path: Access is denied."));
    // A failed path lookup stops before any hook runs or any elevated start is attempted.
    EXPECT_TRUE(process.elevated_starts().empty());
    EXPECT_TRUE(shell_steps.empty());
}

}  // namespace
}  // namespace quillon::testing
