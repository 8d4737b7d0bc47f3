// The Windows desktop: both desktop ports on the UI thread's own Win32
// message loop. Calls from other threads (the hook thread, worker tasks, the
// page host) only queue work for that loop through a hidden window and never
// wait for it.
//
// Window "main" is the settings page in an application window of Microsoft
// Edge (the default browser when Edge is missing). Edge owns that window, so
// hiding it closes it (a hidden browser window would outlive the program),
// showing it again opens it anew, and its close box reaches no handler.
// Window "osd" is a native layered window that draws the on-screen display's
// pill itself on "show-osd", and hides itself after the fold.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_app.h"
#include "platform/desktop_shell.h"
#include "platform/win32/osd_page_tokens.h"
#include "platform/win32/window_spec.h"

namespace quillon {

// What the desktop needs from the rest of the program.
struct Win32DesktopNeeds {
    // The address that opens a window's page ("main"); empty when the page
    // host could not start.
    std::function<std::string(std::string_view label)> launch_url;
    // Whether a page of this run is open in a browser; for the default
    // browser, whose windows cannot be told apart by their process.
    std::function<bool()> page_connected;
    // Hands an event to the pages; called on the UI thread.
    std::function<void(std::string_view event, std::string_view json_payload)> forward_event;
    // Writes one line about a failure; called from any thread.
    std::function<void(std::string_view line)> log;
    // Says why the UI could not start (the loop then returns
    // EXIT_UI_START_FAILED); called on the UI thread.
    std::function<void(std::string_view reason)> start_failed;
    // Window "main", the settings page, and window "osd", the on-screen display.
    Win32WindowSpec settings_window;
    Win32WindowSpec osd_window;
    // Opens an address in the default browser; empty: the shell's. A test
    // puts a recorder here, so that no browser starts.
    std::function<bool(const std::string& url)> open_in_browser;
};

// What run_event_loop returns when the UI's windows cannot be made: the
// code of a failed start.
inline constexpr int EXIT_UI_START_FAILED = 101;

// How long the on-screen display stays up and how long it folds away; by
// default as its page has them.
struct OsdTimings {
    unsigned visible_ms = osd_page::visible_ms;
    unsigned fade_ms = osd_page::fade_ms;
};

// Makes the process per-monitor DPI aware, so that sizes and positions are
// physical pixels. Call it first thing in the program, before any window.
void make_process_dpi_aware();

// The primary monitor's size in physical pixels and its scale factor, or none
// when Windows cannot say.
std::optional<Monitor> win32_primary_monitor();
// Its scale factor, 1 when unknown.
double win32_primary_scale();

class Win32Tray;
class Win32Osd;
class EdgeWindow;

class Win32Desktop final : public DesktopApp, public DesktopShell {
public:
    explicit Win32Desktop(Win32DesktopNeeds needs);
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    // ---- DesktopApp ----
    bool has_tray_icon(std::string_view id) override;
    Outcome set_tray_icon_picture(std::string_view id, const Picture& picture) override;
    bool has_window(std::string_view label) override;
    Outcome set_ignore_mouse(std::string_view label, bool ignore) override;
    Outcome move_window(std::string_view label, ScreenPoint position) override;
    Outcome show_without_activating(std::string_view label) override;
    std::optional<Monitor> primary_monitor() override;
    Outcome emit_to_all(std::string_view event, std::string_view json_payload) override;
    Outcome start_task(std::function<void()> task) override;

    // ---- DesktopShell ----
    std::vector<std::string> arguments() override;
    // Returns EXIT_UI_START_FAILED at once, with the cause given to
    // start_failed, when the UI's windows cannot be made. Closes the settings
    // window this run opened before it returns.
    int run_event_loop() override;
    void post_to_ui(std::function<void()> task) override;
    // Also cancels a file dialog that a page call waits on, so that the call
    // ends and the loop can.
    void exit(int code) override;
    Outcome show_window(std::string_view label) override;
    Outcome hide_window(std::string_view label) override;
    Outcome focus_window(std::string_view label) override;
    bool window_visible(std::string_view label) override;
    Outcome close_window(std::string_view label) override;
    void set_window_event_handler(std::function<CloseAnswer(const WindowEvent&)> handler) override;
    Outcome add_tray_icon(TrayIconSpec spec) override;
    void set_osd_theme(bool dark) override;

    // Takes effect at the next display.
    void set_osd_timings(OsdTimings timings);

private:
    enum class Label { main, osd, unknown };
    Label label_of(std::string_view label) const;
    std::string label_text(Label label) const;

    std::optional<std::string> create_ui();
    void destroy_ui();
    void run_posted_tasks();
    void run_own_tasks();
    // The desktop's own work, which may run while a page call waits in a modal loop.
    void post_own_task(std::function<void()> task);
    void wake_locked();
    void cancel_dialogs_of_a_call();
    void* dialog_owner();
    void run_logging_failure(const std::function<void()>& task, std::string_view kind) const;
    void log(std::string_view line) const;
    // Tells the window-event handler; on the UI thread.
    CloseAnswer tell(const WindowEvent& event);
    Outcome post_window_task(std::string_view label, std::function<void(Label)> task);
    void ui_show(Label label, bool activate);
    void ui_focus_main();
    void ui_hide(Label label);
    friend struct DesktopWindowProc;

    Win32DesktopNeeds needs_;

    std::mutex tasks_mutex_;
    std::deque<std::function<void()>> tasks_;      // post_to_ui's
    std::deque<std::function<void()>> own_tasks_;  // the desktop's own
    void* message_window_ = nullptr;               // guarded by tasks_mutex_
    bool wake_posted_ = false;                     // guarded by tasks_mutex_

    std::mutex handler_mutex_;
    std::function<CloseAnswer(const WindowEvent&)> window_event_handler_;

    std::atomic<bool> osd_dark_{true};
    std::atomic<unsigned> osd_visible_ms_{OsdTimings{}.visible_ms};
    std::atomic<unsigned> osd_fade_ms_{OsdTimings{}.fade_ms};
    std::atomic<void*> osd_window_{nullptr};
    std::atomic<int> exit_code_{0};
    std::unique_ptr<Win32Tray> tray_;  // its registry part is thread-safe
    std::unique_ptr<EdgeWindow> edge_;
    std::unique_ptr<Win32Osd> osd_;  // UI thread only
    unsigned taskbar_created_ = 0;
    bool running_task_ = false;  // UI thread: a post_to_ui task is under way
};

}  // namespace quillon
