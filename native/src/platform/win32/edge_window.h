// Window "main": the settings page in an application window of Microsoft
// Edge, with the program's own profile folder, or in the default browser when
// Edge is missing. The page's state lives in the page host and the settings
// file, so closing the window loses nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// The full path of msedge.exe from the "App Paths" registry entry (the
// user's, then the machine's), or none when it is not there or not a file.
std::optional<std::wstring> edge_path();

// The command line that opens `url` as an Edge application window of this
// size and place (physical pixels) with its own profile folder.
std::wstring edge_command_line(std::wstring_view edge, std::string_view url, std::wstring_view profile_folder,
                               SIZE size, POINT position);

class EdgeWindow {
public:
    EdgeWindow(std::function<std::string(std::string_view)> launch_url, std::function<void(std::string_view)> log);

    // The open window, or null. Any thread.
    HWND find() const;
    // Brings the open window forward, or opens it. UI thread.
    bool show(bool activate);
    // Closes the open window. UI thread.
    void close();
    bool move(POINT position);

private:
    bool open();

    std::function<std::string(std::string_view)> launch_url_;
    std::function<void(std::string_view)> log_;
    ULONGLONG opened_at_ = 0;  // when the last start was asked for
};

}  // namespace quillon
