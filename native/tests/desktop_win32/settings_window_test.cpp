// The settings window: opened through a stand-in Edge (standin_edge.cpp),
// brought forward rather than opened twice, closed with the program, and
// placed in the work area.
#include "support/win32_program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/edge_window.h"

namespace quillon {
namespace {

using namespace testing::win32;

TEST_F(DesktopOnScreen, SettingsWindowOpensInEdgeOnceAndCloses) {
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const wchar_t* app_path = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, app_path, nullptr, REG_SZ, self,
                              static_cast<DWORD>((wcslen(self) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const std::wstring edge_log = L"Z:\\tmp\\quillon-edge-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    SetEnvironmentVariableW(L"QUILLON_FAKE_EDGE_LOG", edge_log.c_str());

    ASSERT_TRUE(desktop->show_window("main").ok());
    ASSERT_TRUE(desktop->focus_window("main").ok());
    EXPECT_TRUE(eventually([&] { return desktop->window_visible("main"); }));
    std::stringstream command;
    command << std::ifstream(edge_log.c_str()).rdbuf();
    EXPECT_NE(command.str().find(" --app=\"" + launch_url + "\""), std::string::npos) << command.str();
    EXPECT_NE(command.str().find("\\Quillon\\EdgeProfile\""), std::string::npos) << command.str();
    EXPECT_NE(command.str().find(" --window-size=780,555"), std::string::npos) << command.str();

    // Shown again: brought forward, not opened a second time.
    ASSERT_TRUE(desktop->show_window("main").ok());
    settle();
    EXPECT_EQ(settings_windows(), 1);

    ASSERT_TRUE(desktop->close_window("main").ok());
    EXPECT_TRUE(eventually([&] { return settings_windows() == 0; }));
    EXPECT_FALSE(desktop->window_visible("main"));
    EXPECT_TRUE(saw(window_events, "main 1"));  // shown
    EXPECT_TRUE(saw(window_events, "main 2"));  // hidden
    EXPECT_EQ(lines(logged), std::vector<std::string>{});

    RegDeleteKeyW(HKEY_CURRENT_USER, app_path);
    DeleteFileW(edge_log.c_str());
}

// A window titled like the settings page that this run did not open (one
// left by an earlier run, another copy's) is not taken for it; the window
// this run opened closes when the loop ends, and its Edge with it.
TEST_F(DesktopOnScreen, SettingsWindowIsThisRunsOwnAndClosesWithTheProgram) {
    StandinEdgeRegistered edge;
    ASSERT_TRUE(edge.registered());
    WNDCLASSW browser_class{};
    browser_class.lpfnWndProc = DefWindowProcW;
    browser_class.hInstance = GetModuleHandleW(nullptr);
    browser_class.lpszClassName = L"Chrome_WidgetWin_1";
    RegisterClassW(&browser_class);
    HWND decoy = CreateWindowExW(0, L"Chrome_WidgetWin_1", L"Quillon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(decoy, nullptr);
    EXPECT_FALSE(desktop->window_visible("main"));

    ASSERT_TRUE(desktop->show_window("main").ok());
    EXPECT_TRUE(eventually([&] { return desktop->window_visible("main") && settings_windows() == 2; }));
    const std::string command = edge.command_line();
    EXPECT_NE(command.find(" --app=\"" + launch_url + "\""), std::string::npos) << command;
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const EdgeGeometry expected = edge_geometry(work, win32_primary_scale(), SETTINGS_PAGE);
    EXPECT_NE(command.find(" --window-position=" + std::to_string(expected.position.x) + "," +
                           std::to_string(expected.position.y)),
              std::string::npos)
        << command;

    desktop->exit(7);
    ui.join();
    EXPECT_EQ(exit_code, 7);
    EXPECT_TRUE(eventually([] { return settings_windows() == 1; }));
    EXPECT_TRUE(IsWindow(decoy));
    DestroyWindow(decoy);
}

TEST(EdgeGeometry, ThePageIs780By520DevicePixelsCentredInTheWorkArea) {
    struct Case {
        RECT work;
        double scale;
        LONG x, y;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1040}, 1.0, 570, 242},  {{0, 0, 1920, 1040}, 1.5, 250, 69},  // 1280×693 device-independent pixels
        {{0, 0, 1920, 1032}, 1.25, 378, 135},                                      // 1536×825
        {{0, 0, 1024, 728}, 1.5, 0, 0},       // smaller than the window: from the corner
        {{0, 40, 2560, 1440}, 2.0, 250, 92},  // a taskbar at the top
    };
    for (const Case& c : cases) {
        const EdgeGeometry geometry = edge_geometry(c.work, c.scale, SETTINGS_PAGE);
        EXPECT_EQ(geometry.size.cx, 780);
        EXPECT_EQ(geometry.size.cy, 520 + EDGE_APP_TITLE_BAR);
        EXPECT_EQ(geometry.position.x, c.x) << c.scale;
        EXPECT_EQ(geometry.position.y, c.y) << c.scale;
    }
}

TEST_F(DesktopOnScreen, SettingsWindowWithoutPageHostStaysClosedAndSaysWhy) {
    launch_url.clear();
    ASSERT_TRUE(desktop->show_window("main").ok());
    settle();
    EXPECT_FALSE(desktop->window_visible("main"));
    const auto logs = lines(logged);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("page host"), std::string::npos) << logs[0];
}

}  // namespace
}  // namespace quillon
