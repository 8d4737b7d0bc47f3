// The file dialogs off Windows, for quillon on Linux: the desktop's own
// through zenity. Where there is no display, or no zenity, every dialog
// answers as cancelled and the terminal is told why, once. Quitting ends an
// open dialog, which then answers as cancelled, as "Thoát" does on Windows.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/posix/child_process.h"

namespace quillon {

class ZenityFileDialogs final : public FileDialogPort {
public:
    // `tell` writes one line for the person at the terminal.
    explicit ZenityFileDialogs(std::function<void(std::string_view line)> tell);

    FileDialogAnswer choose_file(FileDialogKind kind, FileDialogFilter filter) override;

    // For the program's end, from any thread: the dialog open now closes
    // (its zenity ends) and answers as cancelled, and so does every later one,
    // without showing.
    void end_dialogs();

private:
    void tell_once(const std::string& line);

    std::function<void(std::string_view)> tell_;
    std::once_flag told_;
    ChildEnding ending_;
};

// The zenity command line of a dialog.
std::vector<std::string> zenity_arguments(FileDialogKind kind, FileDialogFilter filter);

// Whether the process has a display to show windows on (X11 or Wayland).
bool has_display();

}  // namespace quillon
