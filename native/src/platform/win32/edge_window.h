// Window "main": the settings page in an application window of Microsoft
// Edge, with the program's own profile folder, or in the default browser when
// Edge is missing. The page's state lives in the page host and the settings
// file, so closing the window loses nothing.
//
// The window belongs to this run of the program: it is found only among the
// windows of the Edge process this run started (never by its title alone: a
// window left by an earlier run, or by the copy that restarted elevated,
// holds a page whose session this run's page host does not know), and it is
// closed when the program ends.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/window_spec.h"

namespace quillon {

// The full path of msedge.exe from the "App Paths" registry entry (the
// user's, then the machine's), or none when it is not there or not a file.
std::optional<std::wstring> edge_path();

// Where the settings window goes, in the device-independent pixels that
// Chromium takes its --window-size and --window-position in on Windows.
struct EdgeGeometry {
    SIZE size{};
    POINT position{};
};

// What an Edge application window adds above its page (its title bar):
// --window-size is the whole window's.
inline constexpr int EDGE_APP_TITLE_BAR = 35;

// The window whose page has the `page` size (device-independent pixels),
// centred in the work area (physical pixels of a monitor at `scale`), and
// moved into it when it does not fit.
EdgeGeometry edge_geometry(RECT work_area, double scale, SIZE page);

// The command line that opens `url` as an Edge application window of this
// geometry with its own profile folder.
std::wstring edge_command_line(std::wstring_view edge, std::string_view url, std::wstring_view profile_folder,
                               const EdgeGeometry& geometry);

struct EdgeWindowNeeds {
    // The settings window's label, title (Edge shows the page's, which is the
    // same) and page size.
    Win32WindowSpec window;
    // A new launch address of the window's page; empty when there is no page host.
    std::function<std::string(std::string_view label)> launch_url;
    // Whether a page of this run is open in a browser (its event stream is
    // connected); for the default browser, where no process can be followed.
    std::function<bool()> page_connected;
    std::function<void(std::string_view)> log;
    // Opens an address in the user's default browser; empty: the shell's
    // "open" verb. A test puts a recorder here so that no browser starts.
    std::function<bool(const std::string& url)> open_in_browser;
};

class EdgeWindow {
public:
    explicit EdgeWindow(EdgeWindowNeeds needs);
    ~EdgeWindow();
    EdgeWindow(const EdgeWindow&) = delete;
    EdgeWindow& operator=(const EdgeWindow&) = delete;

    // This run's open window, or null. Any thread.
    HWND find() const;
    // Brings the open window forward, or opens it. UI thread.
    bool show(bool activate);
    // Gives the open window the focus, or opens it, as show does; but when
    // the show just before this opened a page, that page comes forward on its
    // own and nothing more is opened. UI thread.
    bool focus();
    // Closes the open window. UI thread.
    void close();
    // Closes the open window and waits, bounded, for its Edge to end, so that
    // a copy of the program started next (the elevated restart) opens its own
    // window rather than handing it to a browser that is closing. UI thread.
    void close_at_exit();
    bool move(POINT position);

private:
    bool open();
    SIZE page_size() const;
    bool open_in_edge(const std::wstring& edge, const std::string& url);
    bool open_in_default_browser(const std::string& url);
    bool show_in_default_browser(bool activate);
    // Lets go of the Edge processes that have ended.
    void forget_ended();
    std::vector<DWORD> started_ids() const;

    struct StartedEdge {
        HANDLE process = nullptr;
        DWORD id = 0;
    };
    enum class OpenedIn { nothing, edge, default_browser };

    EdgeWindowNeeds needs_;
    std::wstring title_;
    // The Edge processes this run started and that still run: a later start
    // with the same profile hands its window to one of them.
    mutable std::mutex started_mutex_;
    std::vector<StartedEdge> started_;
    OpenedIn opened_in_ = OpenedIn::nothing;  // UI thread
    ULONGLONG opened_at_ = 0;                 // UI thread
    // The last show opened a page, and no focus has come since. UI thread.
    bool last_show_opened_ = false;
};

}  // namespace quillon
