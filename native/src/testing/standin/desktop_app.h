// Stand-in desktop framework: the keyboard side's DesktopApp and the shell's
// DesktopShell in one object, as on the real desktop. It starts as the
// program's configuration has it (its two windows as declared: "main" and
// "osd", both hidden, "osd" always on top; the tray icon "main" unless asked
// to start without one; a 1920 x 1080 primary monitor at scale 1), records
// every call as one line of text in call order (the newest ones only, see
// recent_records.h) and fails any operation on request.
//
// Worker tasks wait in a queue that the test drains in the order it chooses,
// or, once run_tasks_on_worker() was called, run on one worker thread of the
// desktop. The UI loop is real: run_event_loop runs the posted tasks on the
// calling thread, one at a time, until exit is asked for; what the person at
// the desk does (a tray menu item, a tray icon click, a window's close box)
// reaches the shell's handlers through that loop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/desktop_shell.h"

namespace quillon {

enum class DesktopOperation {
    SetTrayIconPicture,
    SetIgnoreMouse,
    MoveWindow,
    ShowWithoutActivating,
    PrimaryMonitor,
    EmitToAll,
    StartTask,
    ShowWindow,
    HideWindow,
    FocusWindow,
    CloseWindow,
    AddTrayIcon,
};

struct StandinWindow {
    bool visible = false;
    bool focused = false;
    bool ignores_mouse = false;
    bool always_on_top = false;
    std::optional<ScreenPoint> position;
};

struct EmittedEvent {
    std::string event;
    std::string payload;

    bool operator==(const EmittedEvent&) const = default;
};

// Whether the tray icon "main" is there from the start (as the keyboard
// side's tests want it) or only once the shell's set-up adds it.
enum class TrayAtStart { present, absent };

class StandinDesktopApp final : public DesktopApp, public DesktopShell {
public:
    explicit StandinDesktopApp(TrayAtStart tray = TrayAtStart::present);
    ~StandinDesktopApp() override;
    StandinDesktopApp(const StandinDesktopApp&) = delete;
    StandinDesktopApp& operator=(const StandinDesktopApp&) = delete;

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
    int run_event_loop() override;
    void post_to_ui(std::function<void()> task) override;
    void exit(int code) override;
    Outcome show_window(std::string_view label) override;
    Outcome hide_window(std::string_view label) override;
    Outcome focus_window(std::string_view label) override;
    bool window_visible(std::string_view label) override;
    Outcome close_window(std::string_view label) override;
    void set_window_event_handler(std::function<CloseAnswer(const WindowEvent&)> handler) override;
    Outcome add_tray_icon(TrayIconSpec spec) override;
    // Recorded as "set_osd_theme dark" or "set_osd_theme light".
    void set_osd_theme(bool dark) override;

    // ---- Arranging the desktop ----
    void set_arguments(std::vector<std::string> arguments);
    void remove_tray_icon(std::string_view id);
    void remove_window(std::string_view label);
    // None: no primary monitor.
    void set_primary_monitor(std::optional<Monitor> monitor);
    // The operation fails with this description until succeed() is called.
    void fail(DesktopOperation operation, std::string description);
    void succeed(DesktopOperation operation);
    // Runs the action inside the next set_tray_icon_picture, before the
    // picture is set, as a framework that hands the work to the UI thread and
    // waits for it would. Holds no lock of the stand-in meanwhile.
    void while_setting_tray_picture(std::function<void()> action);
    // Every emitted event also goes here (the page host, on a desktop with
    // pages); called outside the stand-in's lock, so it must not block.
    void forward_events(std::function<void(std::string_view event, std::string_view json_payload)> sink);
    // Every window event (shown, hidden, focused) also goes here, on the UI
    // loop after the shell's handler: the program on Linux shows a real
    // window for the settings window held here.
    void watch_windows(std::function<void(const WindowEvent&)> watcher);

    // ---- The person at the desk: each goes through the UI loop ----
    // Chooses an item of the tray icon's menu.
    void choose_tray_menu_item(std::string id);
    // A mouse event over the tray icon; releasing the left or the right
    // button also opens its menu.
    void tray_icon_event(TrayIconEvent event);
    // The window's close box (or Alt+F4): the window-event handler decides.
    void request_close(std::string label);
    // The same three on the calling thread, which must be the UI loop's.
    void deliver_tray_menu_item(const std::string& id);
    void deliver_tray_icon_event(const TrayIconEvent& event);
    void deliver_close_request(const std::string& label);

    // ---- What happened ----
    // One line per call, such as "emit_to_all show-osd true" or
    // "move_window osd 845,940"; failed calls end in " -> failed". These
    // and the events are the newest STANDIN_RECORD_LIMIT at most.
    std::vector<std::string> calls() const;
    void clear_calls();
    std::vector<EmittedEvent> events() const;
    // The picture last set on the tray icon, if any.
    std::optional<Picture> tray_picture(std::string_view id) const;
    // The menu of a tray icon added by add_tray_icon, in its order.
    std::optional<std::vector<TrayMenuItem>> tray_menu(std::string_view id) const;
    // How often the tray menu has opened.
    std::size_t tray_menu_opens() const;
    // The on-screen display's theme as last set: dark at start.
    bool osd_theme_dark() const;
    std::optional<StandinWindow> window(std::string_view label) const;
    std::vector<std::string> window_labels() const;
    // Whether run_event_loop is running.
    bool loop_running() const;

    // ---- The worker queue ----
    std::size_t pending_tasks() const;
    // Runs the task at this place of the queue (0 the oldest) and removes it;
    // std::out_of_range when there is no task there.
    void run_task(std::size_t index);
    void run_newest_task();
    // Runs the queued tasks oldest first until the queue is empty.
    void run_all_tasks();
    // From now on every task starts on the desktop's worker thread.
    void run_tasks_on_worker();

private:
    std::optional<std::string> failure(DesktopOperation operation) const;
    Outcome record(std::string call, DesktopOperation operation);
    Outcome window_call(std::string_view verb, std::string_view label, DesktopOperation operation,
                        const std::function<void(StandinWindow&)>& change);
    void post_window_event(std::string_view label, WindowEvent::Kind kind);
    void worker_main();

    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> tray_icons_;
    std::map<std::string, Picture, std::less<>> tray_pictures_;
    std::map<std::string, TrayIconSpec, std::less<>> tray_specs_;
    std::size_t tray_menu_opens_ = 0;
    bool osd_dark_ = true;
    std::map<std::string, StandinWindow, std::less<>> windows_;
    std::optional<Monitor> monitor_;
    std::map<DesktopOperation, std::string> failures_;
    std::vector<std::string> calls_;
    std::vector<EmittedEvent> events_;
    std::vector<std::function<void()>> tasks_;
    std::function<void()> while_setting_tray_picture_;
    std::function<void(std::string_view, std::string_view)> event_sink_;
    std::vector<std::string> arguments_{"quillon"};
    std::function<CloseAnswer(const WindowEvent&)> window_event_handler_;
    std::function<void(const WindowEvent&)> window_watcher_;

    // The UI loop.
    std::condition_variable ui_ready_;
    std::deque<std::function<void()>> ui_tasks_;
    std::optional<int> exit_code_;
    bool loop_running_ = false;

    // The worker thread, once asked for.
    bool worker_mode_ = false;
    bool worker_stopping_ = false;
    std::condition_variable worker_ready_;
    std::thread worker_;
};

}  // namespace quillon
