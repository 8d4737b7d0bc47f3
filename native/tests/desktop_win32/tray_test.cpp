// The tray icon: its menu, the settings window its clicks open, and an icon
// the taskbar refuses at first.
#include "support/win32_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/edge_window.h"
#include "platform/win32/ports.h"
#include "platform/win32/tray.h"
#include "shell/app_setup.h"

namespace quillon {
namespace {

using namespace testing::win32;

Picture square(std::uint32_t side, std::uint8_t red) {
    Picture picture;
    picture.width = picture.height = side;
    for (std::uint32_t i = 0; i < side * side; ++i) picture.pixels.insert(picture.pixels.end(), {red, 40, 200, 255});
    return picture;
}

TEST_F(DesktopOnScreen, TrayIconOpensItsMenuWhenTheButtonIsReleased) {
    std::vector<std::string> heard;
    TrayIconSpec spec;
    spec.id = "main";
    spec.picture = square(16, 10);
    spec.menu = {{"show", "Cấu hình", true}, {"quit", "Thoát", true}};
    spec.on_menu_item = [&](std::string_view id) { record(heard, "item " + std::string(id)); };
    spec.on_icon_event = [&](const TrayIconEvent& event) {
        record(heard, "icon " + std::to_string(static_cast<int>(event.kind)) + " " +
                          std::to_string(static_cast<int>(event.button)) + (event.released ? " up" : " down"));
    };
    ASSERT_TRUE(desktop->add_tray_icon(std::move(spec)).ok());
    EXPECT_TRUE(desktop->has_tray_icon("main"));
    EXPECT_FALSE(desktop->add_tray_icon(TrayIconSpec{"main", square(16, 1), {}, {}, {}}).ok());
    EXPECT_TRUE(desktop->set_tray_icon_picture("main", square(64, 200)).ok());
    EXPECT_FALSE(desktop->set_tray_icon_picture("other", square(64, 200)).ok());
    Picture short_picture = square(64, 200);
    short_picture.pixels.pop_back();
    EXPECT_FALSE(desktop->set_tray_icon_picture("main", short_picture).ok());
    settle();
    EXPECT_EQ(lines(logged), std::vector<std::string>{});

    HWND owner = FindWindowW(L"QuillonDesktop", nullptr);
    ASSERT_NE(owner, nullptr);
    // Explorer restarted: the icon goes back on the new taskbar.
    PostMessageW(owner, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    settle();
    EXPECT_EQ(lines(logged), std::vector<std::string>{});

    // Wine draws no notification area here: the icon's mouse messages are
    // sent as Windows would send them.
    constexpr UINT TRAY_MESSAGE = WM_APP + 1;
    PostMessageW(owner, TRAY_MESSAGE, 1, WM_RBUTTONDOWN);
    PostMessageW(owner, TRAY_MESSAGE, 1, WM_LBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(eventually([&] {
        menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    }));
    // The second item, chosen with the keyboard.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
    EXPECT_TRUE(eventually([&] { return saw(heard, "item quit"); }));
    EXPECT_EQ(lines(heard), (std::vector<std::string>{"icon 0 1 down", "icon 0 0 up", "item quit"}));
}

// Without Edge the page opens in the default browser, whose tabs cannot be
// told apart by their process (and under Wine cannot be seen at all). A click
// on the icon or on "Cấu hình" shows the settings window, then focuses it; a
// page of this run is connected but not in front, so the show opens a tab,
// and the focus must not open a second one with a second address.
TEST_F(DesktopOnScreen, EachClickOpensOneTabInTheDefaultBrowser) {
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe");
    ASSERT_FALSE(edge_path().has_value());
    page_connected = true;
    const DesktopPorts ports{*desktop, *desktop};
    TrayIconSpec spec;
    spec.id = "main";
    spec.picture = square(16, 10);
    spec.menu = {{"show", "Cấu hình", true}, {"quit", "Thoát", true}};
    spec.on_menu_item = [ports](std::string_view id) { on_tray_menu_event(ports, id); };
    spec.on_icon_event = [ports](const TrayIconEvent& event) { on_tray_icon_event(ports, event); };
    ASSERT_TRUE(desktop->add_tray_icon(std::move(spec)).ok());
    settle();
    HWND owner = FindWindowW(L"QuillonDesktop", nullptr);
    ASSERT_NE(owner, nullptr);
    // Both the show and the focus of a click end with the window focused.
    const auto focused_after_acts = [&](std::ptrdiff_t acts) {
        return eventually([&] { return std::ranges::count(lines(window_events), "main 3") >= 2 * acts; });
    };

    // A left click on the icon: the settings window, and the menu.
    PostMessageW(owner, TRAY_CALLBACK_MESSAGE, 1, WM_LBUTTONDOWN);
    PostMessageW(owner, TRAY_CALLBACK_MESSAGE, 1, WM_LBUTTONUP);
    ASSERT_TRUE(focused_after_acts(1));
    EXPECT_EQ(lines(browser_opened), std::vector<std::string>{launch_url});
    EXPECT_EQ(addresses_given.load(), 1);

    // "Cấu hình", chosen in that menu with the keyboard.
    HWND menu = nullptr;
    ASSERT_TRUE(eventually([&] {
        menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    }));
    for (WPARAM key : {VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
    ASSERT_TRUE(focused_after_acts(2));
    EXPECT_EQ(lines(browser_opened), (std::vector<std::string>{launch_url, launch_url}));
    EXPECT_EQ(addresses_given.load(), 2);
}

// The taskbar may refuse the icon (at log-on the program can come before
// Explorer): the program runs on, says so in its log, and adds the icon when
// the taskbar announces itself, which the desktop hands to add_to_taskbar.
TEST(TrayOnTheTaskbar, ARefusedIconIsLoggedAndAddedWhenTheTaskbarAnnouncesItself) {
    std::vector<std::string> logged;
    std::vector<DWORD> asked;
    bool taskbar_ready = false;
    Win32Tray tray([&](std::string_view line) { logged.emplace_back(line); },
                   [&](DWORD message, NOTIFYICONDATAW*) -> BOOL {
                       asked.push_back(message);
                       return message != NIM_ADD || taskbar_ready;
                   });
    TrayIconSpec spec;
    spec.id = "main";
    spec.picture = square(16, 10);
    ASSERT_TRUE(tray.set_spec(std::move(spec)));
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);

    tray.add_to_taskbar(owner);
    EXPECT_FALSE(tray.on_taskbar());
    EXPECT_EQ(logged, std::vector<std::string>{"Adding the tray icon failed; it comes back when the taskbar restarts"});
    taskbar_ready = true;
    tray.add_to_taskbar(owner);
    EXPECT_TRUE(tray.on_taskbar());
    tray.remove_from_taskbar();
    EXPECT_EQ(asked, (std::vector<DWORD>{NIM_ADD, NIM_ADD, NIM_DELETE}));
    EXPECT_EQ(logged.size(), 1u);
    DestroyWindow(owner);
}

}  // namespace
}  // namespace quillon
