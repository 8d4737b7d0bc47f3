/*
 * Stands in for the desktop framework the app talks to: each call is appended to a call log
 * through keep_recent and answered with success or with a failure set up beforehand with fail().
 * It keeps labelled windows, tray icons with their pictures, specs and menus, emitted events and a
 * monitor, all guarded by one mutex. Window events and the person-at-the-desk actions go onto a UI
 * queue that only run_event_loop drains. start_task fills a separate worker queue, which a test
 * runs by hand or hands to a worker thread. Handlers, sinks and tasks are copied under the lock
 * and called after it is released, so they may call back into this object.
 */
#include "testing/standin/desktop_app.h"

#include <stdexcept>
#include <utility>

#include "app_config/app_config.h"
#include "testing/standin/recent_records.h"

namespace quillon {

namespace {

// Formats a point as "x,y", e.g. {10, 20} gives "10,20".
std::string describe(ScreenPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// The Kind and TrayButton values index KINDS and BUTTONS directly, so the enum order must match
// the arrays. A button is named only for click and double_click, and pressed or released only for
// click: a released right click reads "click right released", and a double click with the left
// button reads "double_click left".
std::string describe(const TrayIconEvent& event) {
    static constexpr const char* KINDS[] = {"click", "double_click", "enter", "move", "leave"};
    static constexpr const char* BUTTONS[] = {"left", "right", "middle"};
    std::string text = KINDS[static_cast<int>(event.kind)];
    if (event.kind == TrayIconEvent::Kind::click || event.kind == TrayIconEvent::Kind::double_click) {
        text += std::string(" ") + BUTTONS[static_cast<int>(event.button)];
    }
    if (event.kind == TrayIconEvent::Kind::click) text += event.released ? " released" : " pressed";
    return text;
}

// Hidden and closed windows alike lose the focus.
void hide(StandinWindow& window) {
    window.visible = false;
    window.focused = false;
}

// A window as the framework creates it from its configuration.
StandinWindow created_window(const WindowConfig& config) {
    // A window counts as focused only when it is also visible, so a config that is focused but not
    // visible gives an unfocused window.
    StandinWindow window;
    window.visible = config.visible;
    window.focused = config.visible && config.focused;
    window.always_on_top = config.always_on_top;
    return window;
}

// Only the release of a left or right click counts as opening the tray menu; a press, a middle
// click or a double click does not. deliver_tray_icon_event counts these.
bool opens_tray_menu(const TrayIconEvent& event) {
    return event.kind == TrayIconEvent::Kind::click && event.released &&
           (event.button == TrayButton::left || event.button == TrayButton::right);
}

}  // namespace

// Starts with the main and OSD windows keyed by their labels and a 1920 by 1080 monitor. A tray
// icon "main" exists from the start only when asked for, though no spec is stored for it until
// add_tray_icon.
StandinDesktopApp::StandinDesktopApp(TrayAtStart tray) : monitor_(Monitor{1920, 1080, 1.0}) {
    for (const WindowConfig& config : {MAIN_WINDOW_CONFIG, OSD_WINDOW_CONFIG}) {
        windows_.emplace(config.label, created_window(config));
    }
    if (tray == TrayAtStart::present) tray_icons_.insert("main");
}

// Sets the stop flag under the lock, then wakes the worker. worker_main keeps taking tasks until
// the queue is empty, so tasks queued before this still run before the join returns. Without
// worker mode, queued tasks are simply discarded.
StandinDesktopApp::~StandinDesktopApp() {
    {
        std::lock_guard hold(mutex_);
        worker_stopping_ = true;
    }
    worker_ready_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// A requested failure stays in force for every later call of that operation until succeed() clears
// it.
std::optional<std::string> StandinDesktopApp::failure(DesktopOperation operation) const {
    const auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
}

// Records the call and answers it: the failure asked for, or success.
Outcome StandinDesktopApp::record(std::string call, DesktopOperation operation) {
    // The caller must already hold mutex_. A failed call is logged with a suffix, e.g.
    // "move_window main 10,20 -> failed", and answered with the description given to fail().
    std::optional<std::string> error = failure(operation);
    if (error) call += " -> failed";
    keep_recent(calls_, std::move(call));
    return error ? Outcome::failure(std::move(*error)) : Outcome::success();
}

// A window operation: recorded, failed on request or for a missing window,
// otherwise applied. Takes the lock itself.
Outcome StandinDesktopApp::window_call(std::string_view verb, std::string_view label, DesktopOperation operation,
                                       const std::function<void(StandinWindow&)>& change) {
    // A missing label is logged as failed even when no failure was requested, and the requested
    // failure is checked only for an existing window. `change` runs while the lock is held, which
    // lets focus_window's lambda touch every window.
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(label);
    std::string call = std::string(verb) + " " + std::string(label);
    if (found == windows_.end()) {
        keep_recent(calls_, call + " -> failed");
        return Outcome::failure("no window labelled " + std::string(label));
    }
    Outcome outcome = record(std::move(call), operation);
    if (outcome.ok()) change(found->second);
    return outcome;
}

// ---- DesktopApp ----

bool StandinDesktopApp::has_tray_icon(std::string_view id) {
    std::lock_guard hold(mutex_);
    keep_recent(calls_, "find_tray_icon " + std::string(id));
    return tray_icons_.contains(id);
}

// The one-shot action is taken out under the lock and run without it, so it can call back into
// this object, for example to remove the icon mid-call. std::exchange clears it, so it runs once.
// The picture is stored only when the call succeeds.
Outcome StandinDesktopApp::set_tray_icon_picture(std::string_view id, const Picture& picture) {
    std::function<void()> action;
    {
        std::lock_guard hold(mutex_);
        action = std::exchange(while_setting_tray_picture_, nullptr);
    }
    if (action) action();
    std::lock_guard hold(mutex_);
    Outcome outcome = record("set_tray_icon_picture " + std::string(id) + " " + std::to_string(picture.width) + "x" +
                                 std::to_string(picture.height),
                             DesktopOperation::SetTrayIconPicture);
    if (outcome.ok()) tray_pictures_[std::string(id)] = picture;
    return outcome;
}

bool StandinDesktopApp::has_window(std::string_view label) {
    std::lock_guard hold(mutex_);
    keep_recent(calls_, "find_window " + std::string(label));
    return windows_.contains(label);
}

// Unlike window_call, a missing window is not a failure here, and the same holds for move_window
// and show_without_activating: the call is logged and answered with success, but nothing changes.
Outcome StandinDesktopApp::set_ignore_mouse(std::string_view label, bool ignore) {
    std::lock_guard hold(mutex_);
    Outcome outcome = record("set_ignore_mouse " + std::string(label) + (ignore ? " true" : " false"),
                             DesktopOperation::SetIgnoreMouse);
    const auto found = windows_.find(label);
    if (outcome.ok() && found != windows_.end()) found->second.ignores_mouse = ignore;
    return outcome;
}

Outcome StandinDesktopApp::move_window(std::string_view label, ScreenPoint position) {
    std::lock_guard hold(mutex_);
    Outcome outcome =
        record("move_window " + std::string(label) + " " + describe(position), DesktopOperation::MoveWindow);
    const auto found = windows_.find(label);
    if (outcome.ok() && found != windows_.end()) found->second.position = position;
    return outcome;
}

// Makes the window visible without changing its focus and posts no window event, unlike
// show_window.
Outcome StandinDesktopApp::show_without_activating(std::string_view label) {
    std::lock_guard hold(mutex_);
    Outcome outcome = record("show_without_activating " + std::string(label), DesktopOperation::ShowWithoutActivating);
    const auto found = windows_.find(label);
    if (outcome.ok() && found != windows_.end()) found->second.visible = true;
    return outcome;
}

// Answers nothing when a failure is requested or when set_primary_monitor has cleared the monitor.
std::optional<Monitor> StandinDesktopApp::primary_monitor() {
    std::lock_guard hold(mutex_);
    if (record("primary_monitor", DesktopOperation::PrimaryMonitor).ok()) return monitor_;
    return std::nullopt;
}

// A failed emit is neither stored nor forwarded. The sink is copied under the lock and called
// after it is released, so it may call back in.
Outcome StandinDesktopApp::emit_to_all(std::string_view event, std::string_view json_payload) {
    std::function<void(std::string_view, std::string_view)> sink;
    Outcome outcome;
    {
        std::lock_guard hold(mutex_);
        outcome =
            record("emit_to_all " + std::string(event) + " " + std::string(json_payload), DesktopOperation::EmitToAll);
        if (!outcome.ok()) return outcome;
        keep_recent(events_, EmittedEvent{std::string(event), std::string(json_payload)});
        sink = event_sink_;
    }
    if (sink) sink(event, json_payload);
    return outcome;
}

// The notify wakes the worker thread only if run_tasks_on_worker started it. Otherwise the task
// waits for run_task, run_newest_task or run_all_tasks.
Outcome StandinDesktopApp::start_task(std::function<void()> task) {
    {
        std::lock_guard hold(mutex_);
        Outcome outcome = record("start_task", DesktopOperation::StartTask);
        if (!outcome.ok()) return outcome;
        tasks_.push_back(std::move(task));
    }
    worker_ready_.notify_one();
    return Outcome::success();
}

// ---- DesktopShell ----

std::vector<std::string> StandinDesktopApp::arguments() {
    std::lock_guard hold(mutex_);
    return arguments_;
}

// Runs posted tasks in order on the calling thread, releasing the lock for each one. The exit code
// is checked before every task, so tasks still queued at exit are never run. If exit came first,
// the loop returns that code at once.
int StandinDesktopApp::run_event_loop() {
    std::unique_lock hold(mutex_);
    loop_running_ = true;
    while (!exit_code_) {
        ui_ready_.wait(hold, [&] { return exit_code_ || !ui_tasks_.empty(); });
        if (exit_code_) break;
        std::function<void()> task = std::move(ui_tasks_.front());
        ui_tasks_.pop_front();
        hold.unlock();
        task();
        hold.lock();
    }
    loop_running_ = false;
    return *exit_code_;
}

void StandinDesktopApp::post_to_ui(std::function<void()> task) {
    {
        std::lock_guard hold(mutex_);
        ui_tasks_.push_back(std::move(task));
    }
    ui_ready_.notify_all();
}

// The first exit code wins: exit(1) then exit(2) makes the loop return 1. Each call is still
// logged.
void StandinDesktopApp::exit(int code) {
    {
        std::lock_guard hold(mutex_);
        keep_recent(calls_, "exit " + std::to_string(code));
        if (!exit_code_) exit_code_ = code;
    }
    ui_ready_.notify_all();
}

// The shown event reaches the handler and watcher only once run_event_loop runs the posted task.
Outcome StandinDesktopApp::show_window(std::string_view label) {
    Outcome outcome =
        window_call("show_window", label, DesktopOperation::ShowWindow, [](StandinWindow& w) { w.visible = true; });
    if (outcome.ok()) post_window_event(label, WindowEvent::Kind::shown);
    return outcome;
}

Outcome StandinDesktopApp::hide_window(std::string_view label) {
    Outcome outcome = window_call("hide_window", label, DesktopOperation::HideWindow, hide);
    if (outcome.ok()) post_window_event(label, WindowEvent::Kind::hidden);
    return outcome;
}

// Every other window loses the focus even when the target is hidden, which can leave no window
// focused. The focused event is posted regardless.
Outcome StandinDesktopApp::focus_window(std::string_view label) {
    Outcome outcome = window_call("focus_window", label, DesktopOperation::FocusWindow, [this](StandinWindow& w) {
        // One window has the focus; a hidden window cannot take it.
        for (auto& [other_label, other] : windows_) other.focused = false;
        w.focused = w.visible;
    });
    if (outcome.ok()) post_window_event(label, WindowEvent::Kind::focused);
    return outcome;
}

bool StandinDesktopApp::window_visible(std::string_view label) {
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(label);
    return found != windows_.end() && found->second.visible;
}

// Closing only hides the window and posts a hidden event. The label stays, so it can be shown
// again; only remove_window deletes it.
Outcome StandinDesktopApp::close_window(std::string_view label) {
    Outcome outcome = window_call("close_window", label, DesktopOperation::CloseWindow, hide);
    if (outcome.ok()) post_window_event(label, WindowEvent::Kind::hidden);
    return outcome;
}

void StandinDesktopApp::set_window_event_handler(std::function<CloseAnswer(const WindowEvent&)> handler) {
    std::lock_guard hold(mutex_);
    window_event_handler_ = std::move(handler);
}

Outcome StandinDesktopApp::add_tray_icon(TrayIconSpec spec) {
    std::lock_guard hold(mutex_);
    Outcome outcome = record("add_tray_icon " + spec.id, DesktopOperation::AddTrayIcon);
    if (!outcome.ok()) return outcome;
    tray_icons_.insert(spec.id);
    tray_pictures_[spec.id] = spec.picture;
    tray_specs_[spec.id] = std::move(spec);
    return outcome;
}

void StandinDesktopApp::set_osd_theme(bool dark) {
    std::lock_guard hold(mutex_);
    keep_recent(calls_, std::string("set_osd_theme ") + (dark ? "dark" : "light"));
    osd_dark_ = dark;
}

// The CloseAnswer from the handler is ignored for these events. The handler runs before the
// watcher, and both are read at delivery time, not at posting time.
void StandinDesktopApp::post_window_event(std::string_view label, WindowEvent::Kind kind) {
    post_to_ui([this, event = WindowEvent{std::string(label), kind}] {
        std::function<CloseAnswer(const WindowEvent&)> handler;
        std::function<void(const WindowEvent&)> watcher;
        {
            std::lock_guard hold(mutex_);
            handler = window_event_handler_;
            watcher = window_watcher_;
        }
        if (handler) handler(event);
        if (watcher) watcher(event);
    });
}

void StandinDesktopApp::watch_windows(std::function<void(const WindowEvent&)> watcher) {
    std::lock_guard hold(mutex_);
    window_watcher_ = std::move(watcher);
}

// ---- The person at the desk ----

void StandinDesktopApp::choose_tray_menu_item(std::string id) {
    // Like tray_icon_event and request_close, this only posts to the UI queue, so nothing happens
    // until run_event_loop runs it.
    post_to_ui([this, id = std::move(id)] { deliver_tray_menu_item(id); });
}

void StandinDesktopApp::tray_icon_event(TrayIconEvent event) {
    post_to_ui([this, event] { deliver_tray_icon_event(event); });
}

void StandinDesktopApp::request_close(std::string label) {
    post_to_ui([this, label = std::move(label)] { deliver_close_request(label); });
}

// Every item goes to the "main" spec's on_menu_item. The choice is logged even when no such spec
// exists.
void StandinDesktopApp::deliver_tray_menu_item(const std::string& id) {
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard hold(mutex_);
        keep_recent(calls_, "tray_menu_item " + id);
        const auto found = tray_specs_.find("main");
        if (found != tray_specs_.end()) handler = found->second.on_menu_item;
    }
    if (handler) handler(id);
}

// With no "main" spec, the event is logged but neither counted nor delivered. The menu-open count
// rises before the handler runs.
void StandinDesktopApp::deliver_tray_icon_event(const TrayIconEvent& event) {
    std::function<void(const TrayIconEvent&)> handler;
    {
        std::lock_guard hold(mutex_);
        keep_recent(calls_, "tray_icon_event " + describe(event));
        const auto found = tray_specs_.find("main");
        if (found == tray_specs_.end()) return;
        handler = found->second.on_icon_event;
        if (opens_tray_menu(event)) ++tray_menu_opens_;
    }
    if (handler) handler(event);
}

// With no handler, the close is allowed. An allowed close goes through close_window, which logs
// it, can fail on request and posts a hidden event. A denial leaves the window as it is.
void StandinDesktopApp::deliver_close_request(const std::string& label) {
    std::function<CloseAnswer(const WindowEvent&)> handler;
    {
        std::lock_guard hold(mutex_);
        keep_recent(calls_, "close_requested " + label);
        handler = window_event_handler_;
    }
    const CloseAnswer answer =
        handler ? handler(WindowEvent{label, WindowEvent::Kind::close_requested}) : CloseAnswer::allow;
    if (answer == CloseAnswer::allow) close_window(label);
}

// ---- Arranging ----

void StandinDesktopApp::set_arguments(std::vector<std::string> arguments) {
    std::lock_guard hold(mutex_);
    arguments_ = std::move(arguments);
}

// Not logged. Only the icon's presence goes: its picture and spec stay, so tray_picture, tray_menu
// and the menu and icon handlers still answer.
void StandinDesktopApp::remove_tray_icon(std::string_view id) {
    std::lock_guard hold(mutex_);
    const auto found = tray_icons_.find(id);
    if (found != tray_icons_.end()) tray_icons_.erase(found);
}

// Afterwards, window_call operations on this label fail with "no window labelled".
void StandinDesktopApp::remove_window(std::string_view label) {
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(label);
    if (found != windows_.end()) windows_.erase(found);
}

void StandinDesktopApp::set_primary_monitor(std::optional<Monitor> monitor) {
    std::lock_guard hold(mutex_);
    monitor_ = monitor;
}

// Calling it again for the same operation replaces the description.
void StandinDesktopApp::fail(DesktopOperation operation, std::string description) {
    std::lock_guard hold(mutex_);
    failures_[operation] = std::move(description);
}

void StandinDesktopApp::succeed(DesktopOperation operation) {
    std::lock_guard hold(mutex_);
    failures_.erase(operation);
}

void StandinDesktopApp::while_setting_tray_picture(std::function<void()> action) {
    std::lock_guard hold(mutex_);
    while_setting_tray_picture_ = std::move(action);
}

void StandinDesktopApp::forward_events(std::function<void(std::string_view, std::string_view)> sink) {
    std::lock_guard hold(mutex_);
    event_sink_ = std::move(sink);
}

// ---- What happened ----

std::vector<std::string> StandinDesktopApp::calls() const {
    std::lock_guard hold(mutex_);
    return calls_;
}

void StandinDesktopApp::clear_calls() {
    std::lock_guard hold(mutex_);
    calls_.clear();
}

std::vector<EmittedEvent> StandinDesktopApp::events() const {
    std::lock_guard hold(mutex_);
    return events_;
}

std::optional<Picture> StandinDesktopApp::tray_picture(std::string_view id) const {
    std::lock_guard hold(mutex_);
    const auto found = tray_pictures_.find(id);
    if (found == tray_pictures_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::vector<TrayMenuItem>> StandinDesktopApp::tray_menu(std::string_view id) const {
    std::lock_guard hold(mutex_);
    const auto found = tray_specs_.find(id);
    if (found == tray_specs_.end()) return std::nullopt;
    return found->second.menu;
}

bool StandinDesktopApp::osd_theme_dark() const {
    std::lock_guard hold(mutex_);
    return osd_dark_;
}

std::size_t StandinDesktopApp::tray_menu_opens() const {
    std::lock_guard hold(mutex_);
    return tray_menu_opens_;
}

std::optional<StandinWindow> StandinDesktopApp::window(std::string_view label) const {
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> StandinDesktopApp::window_labels() const {
    std::lock_guard hold(mutex_);
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
}

bool StandinDesktopApp::loop_running() const {
    std::lock_guard hold(mutex_);
    return loop_running_;
}

// ---- The worker queue ----

std::size_t StandinDesktopApp::pending_tasks() const {
    std::lock_guard hold(mutex_);
    return tasks_.size();
}

// An index past the end throws, e.g. index 2 with two queued gives "no queued task at place 2 of
// 2". The task is removed before it runs, so tasks it queues land behind the remaining ones.
void StandinDesktopApp::run_task(std::size_t index) {
    std::function<void()> task;
    {
        std::lock_guard hold(mutex_);
        if (index >= tasks_.size()) {
            throw std::out_of_range("no queued task at place " + std::to_string(index) + " of " +
                                    std::to_string(tasks_.size()));
        }
        task = std::move(tasks_[index]);
        tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Outside the lock: the task calls back into this desktop.
    task();
}

// Does nothing when the queue is empty. The count and the run take the lock separately.
void StandinDesktopApp::run_newest_task() {
    const std::size_t count = pending_tasks();
    if (count > 0) run_task(count - 1);
}

// Runs from the front until the queue is empty, including tasks that running tasks add.
void StandinDesktopApp::run_all_tasks() {
    while (pending_tasks() > 0) run_task(0);
}

// A second call does nothing. Once started, the worker takes every task queued from then on until
// the object is destroyed.
void StandinDesktopApp::run_tasks_on_worker() {
    std::lock_guard hold(mutex_);
    if (worker_mode_) return;
    worker_mode_ = true;
    worker_ = std::thread([this] { worker_main(); });
}

// The wait wakes on a new task or on stop. Once stop is set, the worker returns only when it finds
// the queue empty, and the lock is released while each task runs.
void StandinDesktopApp::worker_main() {
    std::unique_lock hold(mutex_);
    for (;;) {
        worker_ready_.wait(hold, [&] { return worker_stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.erase(tasks_.begin());
        hold.unlock();
        task();
        hold.lock();
    }
}

}  // namespace quillon
