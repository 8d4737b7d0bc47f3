/*
 * Checks where the on-screen display window goes and how show_osd drives the desktop. osd_position
 * turns a monitor's size and scale and a position name into the window's top-left point. show_osd
 * finds the "osd" window, makes it ignore the mouse, moves it to that point on the primary
 * monitor, shows it without taking focus and then emits show-osd to every window. The fixture's
 * desktop records each call in order, and its fail and set_primary_monitor calls set up the
 * failure cases.
 */
#include <limits>

#include "support/keyboard_fixture.h"
#include "app/osd.h"

namespace quillon::testing {
namespace {

// At scale 1 on 1920x1080 the centred positions share x 845 and the top y is 40; at 1.25 the top y
// becomes 50, so offsets grow with the scale. On a 200x50 monitor, coordinates that would go
// negative stop at 0. A scale of -1 gives the same point as 0 would.
TEST(OsdPositionTest, EachPositionOnEachScale) {
    const struct {
        Monitor monitor;
        const char* position;
        ScreenPoint expected;
    } cases[] = {
        {{1920, 1080, 1.0}, "bottom-center", {845, 940}},
        {{1920, 1080, 1.0}, "center", {845, 510}},
        {{1920, 1080, 1.0}, "top-center", {845, 40}},
        {{1920, 1080, 1.0}, "top-right", {1660, 40}},
        {{1920, 1080, 1.0}, "bottom-right", {1660, 940}},
        {{2880, 1620, 1.5}, "bottom-center", {1267, 1410}},
        {{2560, 1440, 1.25}, "top-right", {2236, 50}},
        {{3840, 2160, 2.0}, "center", {1690, 1020}},
        {{200, 50, 1.0}, "bottom-right", {0, 0}},
        {{200, 50, 1.0}, "center", {0, 0}},
        {{200, 50, 1.0}, "top-center", {0, 40}},
        // A scale the monitor query cannot give a number for counts as 0.
        {{1920, 1080, std::numeric_limits<double>::quiet_NaN()}, "bottom-right", {1920, 1080}},
        {{1920, 1080, -1.0}, "top-center", {960, 0}},
        // Anything else is the bottom centre.
        {{1920, 1080, 1.0}, "bottom-left", {845, 940}},
        {{1920, 1080, 1.0}, "top-left", {845, 940}},
        {{1920, 1080, 1.0}, "", {845, 940}},
        {{1920, 1080, 1.0}, "Center", {845, 940}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(osd_position(c.monitor, c.position), c.expected)
            << c.monitor.width << "x" << c.monitor.height << "@" << c.monitor.scale << " " << c.position;
    }
}

using ShowOsdTest = KeyboardTest;

TEST_F(ShowOsdTest, PlacesShowsWithoutFocusAndTellsThePage) {
    // The point is the one osd_position gives for top-right on the desktop's primary monitor.
    show_osd(AppHandle{&desktop}, true, "top-right");
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{
                                   "find_window osd",
                                   "set_ignore_mouse osd true",
                                   "primary_monitor",
                                   "move_window osd 1660,40",
                                   "show_without_activating osd",
                                   "emit_to_all show-osd true",
                               }));
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"app.emit show-osd result: sent"});
    const StandinWindow osd = *desktop.window("osd");
    EXPECT_TRUE(osd.visible);
    EXPECT_TRUE(osd.ignores_mouse);
}

TEST_F(ShowOsdTest, DisabledDoesNothingAtAll) {
    // The position "disabled" stops everything, even the search for the window, although the flag
    // is true.
    show_osd(AppHandle{&desktop}, false, "disabled");
    EXPECT_TRUE(desktop.calls().empty());
    EXPECT_TRUE(take_debug_logs().empty());
}

TEST_F(ShowOsdTest, WithoutTheWindowNoEventIsSent) {
    desktop.remove_window("osd");
    show_osd(AppHandle{&desktop}, true, "center");
    // When no window is found, the call ends after one log line.
    EXPECT_EQ(desktop.calls(), std::vector<std::string>{"find_window osd"});
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"Could NOT find OSD window!"});
}

TEST_F(ShowOsdTest, FailingWindowOperationsDoNotStopTheEvent) {
    desktop.fail(DesktopOperation::SetIgnoreMouse, "no");
    desktop.fail(DesktopOperation::MoveWindow, "no");
    desktop.fail(DesktopOperation::ShowWithoutActivating, "no");
    // The second argument becomes the event's payload, here false.
    show_osd(AppHandle{&desktop}, false, "center");
    EXPECT_EQ(desktop.events(), (std::vector<EmittedEvent>{{"show-osd", "false"}}));
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"app.emit show-osd result: sent"});
}

TEST_F(ShowOsdTest, WithoutAMonitorTheWindowIsShownWhereItStands) {
    desktop.set_primary_monitor(std::nullopt);
    show_osd(AppHandle{&desktop}, true, "center");
    desktop.set_primary_monitor(Monitor{1920, 1080, 1.0});
    desktop.fail(DesktopOperation::PrimaryMonitor, "query failed");
    show_osd(AppHandle{&desktop}, true, "center");
    // rfind at 0 tests whether a call starts with move_window. Neither a missing monitor nor a
    // failed query moves the window, yet both events are still sent.
    for (const std::string& call : desktop.calls()) EXPECT_EQ(call.rfind("move_window", 0), std::string::npos) << call;
    EXPECT_EQ(desktop.events().size(), 2U);
}

TEST_F(ShowOsdTest, AFailedEmitIsLoggedWithItsDescription) {
    desktop.fail(DesktopOperation::EmitToAll, "no window listens");
    show_osd(AppHandle{&desktop}, true, "center");
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"app.emit show-osd result: no window listens"});
}

}  // namespace
}  // namespace quillon::testing
