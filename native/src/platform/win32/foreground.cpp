/*
 * Asks the system which window is in front, which process owns it, where that process's executable
 * lives and what notification state the user is in. Every caller shares the one function-local
 * instance that win32_foreground returns.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/win32/ports.h"

namespace quillon {

namespace {

class Win32Foreground final : public ForegroundPort {
public:
    WindowHandle foreground_window() override { return reinterpret_cast<WindowHandle>(GetForegroundWindow()); }

    std::uint32_t window_process_id(WindowHandle window) override {
        DWORD process_id = 0;
        // A window that no longer exists leaves process_id at 0, which the caller receives as is.
        GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &process_id);
        return process_id;
    }

    std::optional<std::u16string> process_image_path(std::uint32_t process_id, std::size_t capacity) override {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
        if (process == nullptr) return std::nullopt;
        // capacity counts UTF-16 units; size goes in as the buffer's room and comes back as the
        // characters written, without the terminator, so the resize trims the trailing zeros.
        std::u16string path(capacity, u'\0');
        DWORD size = static_cast<DWORD>(capacity);
        const BOOL ok = QueryFullProcessImageNameW(process, 0, reinterpret_cast<LPWSTR>(path.data()), &size);
        CloseHandle(process);
        // A process that cannot be opened, a failed query or an empty result all give nullopt.
        if (!ok || size == 0) return std::nullopt;
        path.resize(size);
        return path;
    }

    std::optional<int> user_notification_state() override {
        QUERY_USER_NOTIFICATION_STATE state{};
        if (FAILED(SHQueryUserNotificationState(&state))) return std::nullopt;
        return static_cast<int>(state);
    }
};

}  // namespace

ForegroundPort& win32_foreground() {
    static Win32Foreground foreground;
    return foreground;
}

}  // namespace quillon
