#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/standin/desktop_app.h"

namespace quillon::testing {
namespace {

TEST(StandinDesktopAppTest, RunsQueuedTasksInTheOrderTheTestChooses) {
    StandinDesktopApp desktop;
    std::string ran;
    for (char name : std::string("abc")) desktop.start_task([&ran, name] { ran.push_back(name); });
    // Tasks a, b, c sit at indexes 0, 1, 2: index 1 runs b, the newest is then c, and
    // run_all_tasks leaves only a, giving "bca".
    desktop.run_task(1);
    desktop.run_newest_task();
    desktop.run_all_tasks();
    EXPECT_EQ(ran, "bca");
    // Every task has run, so the queue is empty and index 0 is out of range.
    EXPECT_THROW(desktop.run_task(0), std::out_of_range);
}

TEST(StandinDesktopAppTest, FailsAnOperationUntilToldToSucceed) {
    StandinDesktopApp desktop;
    desktop.fail(DesktopOperation::MoveWindow, "window is minimised");
    EXPECT_EQ(desktop.move_window("osd", {1, 2}).error, "window is minimised");
    // The failed move left the window with no position at all.
    EXPECT_EQ(desktop.window("osd")->position, std::nullopt);
    desktop.succeed(DesktopOperation::MoveWindow);
    EXPECT_TRUE(desktop.move_window("osd", {3, 4}).ok());
    EXPECT_EQ(desktop.window("osd")->position, (ScreenPoint{3, 4}));
    // The call log records each attempt, marking the failed one, in the order made.
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"move_window osd 1,2 -> failed", "move_window osd 3,4"}));
}

TEST(StandinDesktopAppTest, StartsAsTheProgramIsConfigured) {
    StandinDesktopApp desktop;
    EXPECT_TRUE(desktop.has_tray_icon("main"));
    EXPECT_TRUE(desktop.has_window("main"));
    EXPECT_TRUE(desktop.has_window("osd"));
    EXPECT_FALSE(desktop.has_window("settings"));
    const std::optional<Monitor> monitor = desktop.primary_monitor();
    ASSERT_TRUE(monitor.has_value());
    EXPECT_EQ(monitor->width, 1920U);
    EXPECT_EQ(monitor->height, 1080U);
    EXPECT_EQ(monitor->scale, 1.0);
}

}  // namespace
}  // namespace quillon::testing
