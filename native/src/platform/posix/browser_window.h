// The settings window off Windows: the settings page in a Chromium app window
// that quillon on Linux starts and ends itself. One window at a time, with a
// profile folder of its own (so that the page's local storage lasts from one
// run to the next and stays apart from the user's browsing).
//
// Chromium refuses to start as root without its sandbox switched off, so the
// switch is given then, and only then. The profile's preferences turn off
// Chromium's offer to translate the page. What Chromium writes on its standard
// error goes to a file in the profile folder; when it ends by itself with a
// failure, the terminal gets its last error line and an address to open by hand.
// A Chromium that an earlier run left on the profile (that run was killed)
// is closed before a window opens, or the new window would be that one's.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillon {

struct BrowserLaunch {
    std::string executable;      // a path, or a name looked up on PATH
    std::string profile_folder;  // made when missing
    bool as_root = false;
    // The page's size: for an app window Chromium's --window-size gives the
    // page that size (checked on X11), the window manager's frame comes on top.
    int width = 0;
    int height = 0;
};

// The command line that opens `url` as an app window.
std::vector<std::string> chromium_arguments(const BrowserLaunch& launch, std::string_view url);

// The browser to use when none is named: the first of Debian's Chromium,
// Chromium under its other name, and Chrome that is installed, else "chromium".
std::string default_browser();

// The line worth showing of what Chromium wrote on its standard error: the
// last fatal line, else the last error line, else the last line that is not
// empty.
std::string browser_failure_reason(std::string_view error_output);

// Makes the profile folder, and the folders above it, when missing; answers
// "" when it is a folder this user can write in, else the path that failed and
// the system's error ("/nonexistent: Permission denied").
std::string make_profile_folder(const std::string& folder);

// A Chromium holding the profile folder on this machine: the process that
// its lock there names, when that process is this user's and its command
// line is a Chromium's (or `browser`'s) with this folder as its profile.
// Answers its process id, or -1.
pid_t profile_holder(const std::string& profile_folder, const std::string& browser);

// Ends that holder and its process group, politely first; answers whether it
// has gone within the bounds.
bool end_profile_holder(pid_t holder, const std::string& profile_folder, const std::string& browser);

class BrowserWindow {
public:
    struct Needs {
        BrowserLaunch launch;
        // One line for the person at the terminal.
        std::function<void(std::string_view line)> tell;
        // A fresh address of the settings page, for opening it by hand.
        std::function<std::string()> fresh_url;
        // The window went away without being asked to (closed by the user,
        // or Chromium failed); called on a thread of its own.
        std::function<void()> gone;
    };

    explicit BrowserWindow(Needs needs);
    ~BrowserWindow();
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    // Closes the window that is open, then opens `url` in a new one. A
    // browser that cannot be started is told on the terminal with `url`.
    void open(const std::string& url);
    // Ends the window's Chromium (its whole process group), politely first;
    // returns once it has ended.
    void close();
    bool is_open() const;

private:
    void end_leftover();
    void watch(pid_t pid, unsigned launch);
    std::string error_file() const;

    Needs needs_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    pid_t pid_ = -1;
    unsigned launch_ = 0;   // counts the windows opened
    unsigned closing_ = 0;  // the launch being closed on purpose
    std::thread watcher_;   // of the latest launch
};

}  // namespace quillon
