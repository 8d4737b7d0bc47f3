// A stand-in for Microsoft Edge: the test program started with "--app=" notes
// its command line in the file that QUILLON_FAKE_EDGE_LOG names and opens a
// window as Edge's application window would be, until it is closed. One
// object for the whole test program, made before any test runs, so that the
// program started as Edge never reaches the tests.
#include <windows.h>

#include <fstream>
#include <string>

#include "platform/win32/text.h"

namespace quillon {
namespace {

struct FakeEdge {
    FakeEdge() {
        const std::wstring line = GetCommandLineW();
        if (line.find(L" --app=") == std::wstring::npos) return;
        wchar_t log[MAX_PATH] = {};
        if (GetEnvironmentVariableW(L"QUILLON_FAKE_EDGE_LOG", log, MAX_PATH) > 0) {
            std::ofstream(log, std::ios::binary) << utf8_from_wide(line);
        }
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == WM_DESTROY) PostQuitMessage(0);
            return DefWindowProcW(window, message, wparam, lparam);
        };
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"Chrome_WidgetWin_1";
        RegisterClassW(&window_class);
        CreateWindowExW(0, L"Chrome_WidgetWin_1", L"Quillon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                        nullptr, window_class.hInstance, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        ExitProcess(0);
    }
};
const FakeEdge fake_edge;

}  // namespace
}  // namespace quillon
