// The Win32 foreground, key-state and input ports against the system (run
// under Wine, which has no display here: only what answers without one).
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "platform/win32/ports.h"

namespace quillon {
namespace {

TEST(ForegroundWin32Test, WindowBelongsToItsProcess) {
    // A message-only window needs no display.
    HWND window = CreateWindowExW(0, L"STATIC", L"quillon test", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win32_foreground().window_process_id(reinterpret_cast<WindowHandle>(window)), GetCurrentProcessId());
    DestroyWindow(window);
}

TEST(ForegroundWin32Test, NoWindowHasNoProcess) { EXPECT_EQ(win32_foreground().window_process_id(0), 0u); }

TEST(ForegroundWin32Test, ReadsTheImagePathOfAProcess) {
    const auto path = win32_foreground().process_image_path(GetCurrentProcessId(), 1024);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->ends_with(u"platform_tests.exe"));
    EXPECT_NE(path->find(u'\\'), std::u16string::npos);
}

TEST(ForegroundWin32Test, PathLongerThanTheBufferGivesNothing) {
    EXPECT_FALSE(win32_foreground().process_image_path(GetCurrentProcessId(), 4).has_value());
}

TEST(ForegroundWin32Test, ProcessThatDoesNotExistGivesNothing) {
    EXPECT_FALSE(win32_foreground().process_image_path(0xFFFFFFF0u, 1024).has_value());
}

TEST(ForegroundWin32Test, ForegroundWindowIsNoneOrAWindowWithAProcess) {
    ForegroundPort& foreground = win32_foreground();
    const WindowHandle window = foreground.foreground_window();
    if (window != 0) {
        EXPECT_NE(foreground.window_process_id(window), 0u);
    }
    // The notification state answers or fails; it never reports full screen here.
    const auto state = foreground.user_notification_state();
    if (state) {
        EXPECT_NE(*state, NOTIFICATION_STATE_D3D_FULL_SCREEN);
    }
}

TEST(KeyStateWin32Test, MapsKeysToScanCodes) {
    EXPECT_EQ(win32_key_state().scan_code_of(VK_BACK), 0x0Eu);
    EXPECT_EQ(win32_key_state().scan_code_of(VK_SPACE), 0x39u);
}

TEST(KeyStateWin32Test, NoKeyIsDownWithoutAKeyboard) {
    EXPECT_EQ(win32_key_state().async_key_state(VK_SHIFT) & KEY_STATE_DOWN, 0);
}

TEST(InputWin32Test, EmptyBatchInsertsNothing) { EXPECT_EQ(win32_input().send_input({}), 0u); }

}  // namespace
}  // namespace quillon

#endif
