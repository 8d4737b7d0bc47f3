// Port: the foreground window, the image path of the process behind it, and
// the shell's notification state (full-screen programs).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

using WindowHandle = std::uintptr_t;  // 0: no window

// SHQueryUserNotificationState: a full-screen Direct3D program is running.
inline constexpr int NOTIFICATION_STATE_D3D_FULL_SCREEN = 3;
inline constexpr int NOTIFICATION_STATE_ACCEPTS_NOTIFICATIONS = 5;

class ForegroundPort {
public:
    virtual ~ForegroundPort() = default;
    virtual WindowHandle foreground_window() = 0;
    // 0 when the window has no process (or is gone).
    virtual std::uint32_t window_process_id(WindowHandle window) = 0;
    // Opens the process for a limited query, reads its executable's full path
    // and closes it again; nothing when it cannot be opened or read. At most
    // `capacity` UTF-16 units are read.
    virtual std::optional<std::u16string> process_image_path(std::uint32_t process_id, std::size_t capacity) = 0;
    // Nothing when the query fails.
    virtual std::optional<int> user_notification_state() = 0;
};

}  // namespace quillon
