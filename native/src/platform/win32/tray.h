// The notification-area icon and its menu. Any thread may register the icon
// or change its picture (both only record what is wanted); the UI thread puts
// it on the taskbar, again after Explorer restarts, and runs its handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop_shell.h"

namespace quillon {

// The window message that the icon's mouse events arrive with.
inline constexpr UINT TRAY_CALLBACK_MESSAGE = WM_APP + 1;

// Why a picture cannot become an icon, or none when it can.
std::optional<std::string> picture_problem(const Picture& picture);

// An icon of the picture (straight alpha), or null when Windows refuses.
HICON icon_from_picture(const Picture& picture);

// Shell_NotifyIconW, or what a test puts in its place.
using TrayNotify = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;

// The icon is not a condition of the program's start: at log-on the
// autostarted program may come before Explorer's taskbar, which then
// refuses the icon. A refused icon is logged and added again when the
// taskbar announces itself ("TaskbarCreated"), and the program runs on with
// its hotkey and display meanwhile.
class Win32Tray {
public:
    explicit Win32Tray(std::function<void(std::string_view)> log, TrayNotify notify = {});
    ~Win32Tray();

    // ---- Any thread ----
    bool has(std::string_view id);
    // False when an icon is there already.
    bool set_spec(TrayIconSpec spec);
    // False when there is no icon with this id.
    bool set_picture(std::string_view id, const Picture& picture);

    // ---- UI thread ----
    // Puts the icon on the taskbar (again, after Explorer restarted).
    void add_to_taskbar(HWND owner);
    // Shows the picture last set.
    void refresh_picture();
    void remove_from_taskbar();
    bool on_taskbar() const { return on_taskbar_; }
    void on_mouse(HWND owner, LPARAM lparam);

private:
    NOTIFYICONDATAW icon_data(HWND owner) const;
    bool replace_icon_with_latest();
    void open_menu(HWND owner);

    std::function<void(std::string_view)> log_;
    TrayNotify notify_;
    std::mutex mutex_;
    std::optional<TrayIconSpec> spec_;    // guarded by mutex_
    std::optional<Picture> new_picture_;  // guarded by mutex_
    HWND owner_ = nullptr;                // UI thread
    HICON icon_ = nullptr;                // UI thread
    bool on_taskbar_ = false;             // UI thread
};

}  // namespace quillon
