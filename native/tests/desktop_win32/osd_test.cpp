// The on-screen display as the keyboard side shows it, checked in
// screenshots of the X display.
#include "support/win32_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/osd.h"

namespace quillon {
namespace {

using namespace testing::win32;

TEST_F(DesktopOnScreen, DisplayShowsThePillWhereTheKeyboardSidePlacesItAndFoldsAway) {
    const std::optional<Monitor> monitor = desktop->primary_monitor();
    ASSERT_TRUE(monitor);
    ASSERT_GT(monitor->width, 300u);

    // A window the user types in keeps the focus throughout.
    HWND typing = CreateWindowExW(0, L"STATIC", L"typing", WS_POPUP | WS_VISIBLE, 0, 0, 160, 80, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(typing, nullptr);
    SetForegroundWindow(typing);
    ASSERT_TRUE(eventually([&] { return GetForegroundWindow() == typing; }));

    // Long enough to look at on a busy machine.
    desktop->set_osd_timings({600000, 380});
    const AppHandle app{desktop.get()};
    // Each language in each theme; dark is the theme until one is set.
    constexpr PillCase CASES[] = {
        {false, true, "bottom-right", 0x5B6270, 0xF0F0F5},
        {true, false, "center", 0x3B69E6, 0x111827},
        {false, false, "top-right", 0x8A909C, 0x111827},
        {true, true, "top-center", 0x638CFF, 0xF0F0F5},
    };
    for (const PillCase& pill : CASES) {
        SCOPED_TRACE(std::string(pill.position) + (pill.dark ? " dark" : " light"));
        desktop->set_osd_theme(pill.dark);
        show_osd(app, pill.vietnamese, pill.position);
        const ScreenPoint at = osd_position(*monitor, pill.position);
        const Box window{static_cast<int>(at.x), static_cast<int>(at.y),
                         static_cast<int>(at.x + OSD_WIDTH * monitor->scale),
                         static_cast<int>(at.y + OSD_HEIGHT * monitor->scale)};
        ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot";
        EXPECT_TRUE(eventually([&] {
            const std::optional<Screenshot> shot = take_screenshot();
            if (shot) last = shows_pill(*shot, window, pill);
            return shot && last;
        })) << last.message();
        EXPECT_EQ(GetForegroundWindow(), typing);
        EXPECT_TRUE(saw(forwarded, std::string("show-osd ") + (pill.vietnamese ? "true" : "false")));
    }

    // The ordinary timing: shown, folded and hidden again.
    desktop->set_osd_timings({});
    show_osd(app, true, "center");
    EXPECT_TRUE(eventually([&] {
        const std::optional<Screenshot> shot = take_screenshot();
        return shot && find_colour(*shot, 0x638CFF, Box{0, 0, 0, 0}, 4).outside == 0 && !desktop->window_visible("osd");
    }));
    EXPECT_EQ(GetForegroundWindow(), typing);
    EXPECT_TRUE(saw(window_events, "osd 2"));  // hidden
    EXPECT_EQ(lines(logged), std::vector<std::string>{});
    DestroyWindow(typing);
}

}  // namespace
}  // namespace quillon
