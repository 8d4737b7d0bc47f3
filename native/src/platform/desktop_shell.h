// Desktop shell port: what the application shell needs of the desktop beyond
// the keyboard side's DesktopApp: the UI event loop, the two windows with
// their pages, the tray icon with its menu, the command line and the exit.
//
// One implementation object serves both ports (the keyboard side reaches it
// as DesktopApp through APP_HANDLE, the shell as DesktopShell). Every call but
// run_event_loop may come from any thread; the handlers the shell registers
// always run on the UI thread. Posted tasks run one at a time, each to its
// end: a task that waits in a modal loop (a file dialog) holds the next one
// back. The tray's handlers may run while a task waits so (the user can still
// use the tray), and therefore only queue work.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_app.h"

namespace quillon {

struct TrayMenuItem {
    std::string id;    // "show", "quit"
    std::string text;  // "Cấu hình", "Thoát"
    bool enabled = true;
};

enum class TrayButton { left, right, middle };

// One mouse event over the tray icon.
struct TrayIconEvent {
    enum class Kind { click, double_click, enter, move, leave };
    Kind kind = Kind::click;
    TrayButton button = TrayButton::left;  // click and double_click only
    bool released = false;                 // click only: the button went up
};

struct TrayIconSpec {
    std::string id;  // "main"
    Picture picture;
    std::vector<TrayMenuItem> menu;
    std::function<void(std::string_view item_id)> on_menu_item;
    std::function<void(const TrayIconEvent&)> on_icon_event;
};

// A window event as the shell's window-event handler sees it. Only a close
// request asks for an answer: the handler may keep the window open.
struct WindowEvent {
    enum class Kind { close_requested, shown, hidden, focused };
    std::string label;
    Kind kind = Kind::close_requested;
};

// The answer to a close request: whether the window may really close.
enum class CloseAnswer { allow, prevent };

class DesktopShell {
public:
    virtual ~DesktopShell() = default;

    // The process's command-line arguments, the program's path first.
    virtual std::vector<std::string> arguments() = 0;

    // Runs posted tasks and the desktop's own events on the calling thread
    // until exit is asked for; returns the exit code.
    virtual int run_event_loop() = 0;
    // Queues the task for the UI thread; never blocks and never runs it inline
    // or inside another task.
    virtual void post_to_ui(std::function<void()> task) = 0;
    // Ends the event loop with this code after the current handler returns;
    // a file dialog that a task waits on is cancelled first.
    virtual void exit(int code) = 0;

    // Windows by label ("main", "osd"), created hidden with their pages when
    // the loop starts. A missing window fails.
    virtual Outcome show_window(std::string_view label) = 0;
    virtual Outcome hide_window(std::string_view label) = 0;
    virtual Outcome focus_window(std::string_view label) = 0;
    virtual bool window_visible(std::string_view label) = 0;
    // A close that the window-event handler cannot prevent (the page's own
    // ownWindow().close()); the window can be shown again later.
    virtual Outcome close_window(std::string_view label) = 0;

    // The handler receives every event of every window; for a close request
    // its answer decides.
    virtual void set_window_event_handler(std::function<CloseAnswer(const WindowEvent&)> handler) = 0;

    // Creates the tray icon with its menu; the menu opens when the left or the
    // right button is released over the icon.
    virtual Outcome add_tray_icon(TrayIconSpec spec) = 0;

    // The colour theme of the windows the desktop draws itself (the on-screen
    // display), as the settings page keeps it: dark until told otherwise.
    // Takes effect at the next display.
    virtual void set_osd_theme(bool dark) = 0;
};

}  // namespace quillon
