// This process off Windows, for quillon on Linux: its executable, root for
// elevated, no elevated restart, as Linux has no elevation prompt to start a
// copy through, and no start with the system, as there is no Run key and the
// desktops' own autostart entries are the user's to make.
#pragma once

#include <string_view>

#include "platform/process.h"

namespace quillon {

// What the page shows after "Không thể khởi động lại: " when asked for the
// elevated restart on Linux.
inline constexpr std::string_view NO_ELEVATED_RESTART_TEXT =
    "trên Linux Quillon không tự chạy lại với quyền quản trị; hãy thoát rồi chạy nó bằng root (sudo).";

// What the page shows after "Lỗi: " when autostart is turned on on Linux.
inline constexpr std::string_view NO_AUTOSTART_TEXT =
    "trên Linux Quillon không tự khởi động cùng hệ thống; nếu cần, hãy tự thêm lệnh quillon vào các chương "
    "trình tự khởi động của môi trường desktop.";

class PosixProcess final : public ProcessPort {
public:
    // /proc/self/exe.
    Result<std::string> executable_path() override;
    // Whether the process runs as root (its effective user).
    bool is_elevated() override;
    // Starts nothing and answers SE_ERR_ACCESSDENIED (5), so that the program
    // goes on as it does when the user refuses the prompt.
    std::uintptr_t start_elevated(std::string_view path) override;
    std::string start_failure_text(std::uintptr_t answer) override;
    std::string no_autostart_text() override;
};

}  // namespace quillon
