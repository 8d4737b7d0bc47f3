// The desktop's UI loop: calls from other threads only queue work, and a
// file dialog's own loop holds back the tasks posted while it is open.
#include "support/win32_program.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialog.h"

namespace quillon {
namespace {

using namespace testing::win32;

TEST_F(DesktopOnScreen, CallsFromOtherThreadsOnlyQueueWork) {
    EXPECT_TRUE(desktop->has_window("osd"));
    EXPECT_FALSE(desktop->has_window("settings"));
    EXPECT_FALSE(desktop->show_window("settings").ok());
    EXPECT_FALSE(desktop->focus_window("osd").ok());
    EXPECT_TRUE(desktop->emit_to_all("language-toggled", "true").ok());
    std::atomic<bool> ran{false};
    EXPECT_TRUE(desktop->start_task([&] { ran = true; }).ok());
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
    settle();
    EXPECT_TRUE(saw(forwarded, "language-toggled true"));
    EXPECT_FALSE(desktop->arguments().empty());
}

// A file dialog runs its own message loop on the UI thread, which pumps the
// hidden window's messages: the desktop's own work goes on inside it, but a
// task posted meanwhile waits until the one in the dialog has returned.
TEST_F(DesktopOnScreen, TasksPostedWhileATaskIsInAFileDialogWaitForItToReturn) {
    std::vector<std::string> order;
    desktop->post_to_ui([&] {
        record(order, "first starts");
        const FileDialogAnswer answer = system_file_dialogs().choose_file(FileDialogKind::open, FileDialogFilter::json);
        record(order, answer.kind == FileDialogAnswer::Kind::cancelled ? "first cancelled" : "first chose");
    });
    std::optional<HWND> dialog;
    ASSERT_TRUE(eventually([&] { return (dialog = one_dialog_of(GetCurrentProcessId())).has_value(); }));
    // Owned by the hidden window while there is no settings window.
    EXPECT_EQ(GetWindow(*dialog, GW_OWNER), FindWindowW(L"QuillonDesktop", nullptr));

    desktop->post_to_ui([&] { record(order, "second"); });
    ASSERT_TRUE(desktop->emit_to_all("language-toggled", "false").ok());
    ASSERT_TRUE(desktop->show_without_activating("osd").ok());
    EXPECT_TRUE(eventually([&] { return saw(forwarded, "language-toggled false") && desktop->window_visible("osd"); }));
    EXPECT_EQ(lines(order), std::vector<std::string>{"first starts"});

    PostMessageW(*dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(eventually([&] { return lines(order).size() == 3; }));
    EXPECT_EQ(lines(order), (std::vector<std::string>{"first starts", "first cancelled", "second"}));
}

TEST_F(DesktopOnScreen, ExitCancelsTheFileDialogATaskWaitsOn) {
    std::atomic<bool> returned{false};
    desktop->post_to_ui([&] {
        (void)system_file_dialogs().choose_file(FileDialogKind::save, FileDialogFilter::text);
        returned = true;
    });
    ASSERT_TRUE(eventually([&] { return one_dialog_of(GetCurrentProcessId()).has_value(); }));
    desktop->exit(3);
    ui.join();
    EXPECT_EQ(exit_code, 3);
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(dialogs_of(GetCurrentProcessId()).empty());
}

}  // namespace
}  // namespace quillon
