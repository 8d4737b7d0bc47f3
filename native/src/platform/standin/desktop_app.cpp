#include "platform/standin/desktop_app.h"

#include <stdexcept>
#include <utility>

namespace quillon {

namespace {

// Gives "845,940" for x 845 and y 940.
std::string describe(ScreenPoint point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

}  // namespace

StandinDesktopApp::StandinDesktopApp()
    : tray_icons_{"main"},
      windows_{{"main", StandinWindow{}}, {"osd", StandinWindow{}}},
      monitor_(Monitor{1920, 1080, 1.0}) {}

// The description given to fail() for an operation still set to fail, or nothing.
std::optional<std::string> StandinDesktopApp::failure(DesktopOperation operation) const {
    const auto found = failures_.find(operation);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
}

// Records the call and answers it: the failure asked for, or success.
DesktopOutcome StandinDesktopApp::record(std::string call, DesktopOperation operation) {
    // Called with mutex_ already held by each framework call; the line is kept even when the call
    // fails, then marked as failed.
    std::optional<std::string> error = failure(operation);
    if (error) call += " -> failed";
    calls_.push_back(std::move(call));
    return DesktopOutcome{std::move(error)};
}

bool StandinDesktopApp::has_tray_icon(std::string_view id) {
    std::lock_guard hold(mutex_);
    calls_.push_back("find_tray_icon " + std::string(id));
    // The lookup is recorded but can never be set to fail.
    return tray_icons_.contains(id);
}

DesktopOutcome StandinDesktopApp::set_tray_icon_picture(std::string_view id, const Picture& picture) {
    std::function<void()> action;
    {
        std::lock_guard hold(mutex_);
        // Taken out and cleared under the lock, so the action runs in one call only; it runs
        // before the lock is taken again, so it may call any method here without deadlocking on
        // the non-recursive mutex.
        action = std::exchange(while_setting_tray_picture_, nullptr);
    }
    if (action) action();
    std::lock_guard hold(mutex_);
    DesktopOutcome outcome = record("set_tray_icon_picture " + std::string(id) + " " +
                                        std::to_string(picture.width) + "x" + std::to_string(picture.height),
                                    DesktopOperation::SetTrayIconPicture);
    // Stored only on success, replacing any picture set before for the same id, whether or not
    // that id has a tray icon.
    if (outcome.ok()) tray_pictures_[std::string(id)] = picture;
    return outcome;
}

bool StandinDesktopApp::has_window(std::string_view label) {
    std::lock_guard hold(mutex_);
    calls_.push_back("find_window " + std::string(label));
    return windows_.contains(label);
}

DesktopOutcome StandinDesktopApp::set_ignore_mouse(std::string_view label, bool ignore) {
    std::lock_guard hold(mutex_);
    DesktopOutcome outcome = record("set_ignore_mouse " + std::string(label) + (ignore ? " true" : " false"),
                                    DesktopOperation::SetIgnoreMouse);
    const auto found = windows_.find(label);
    // A missing window still records the call and answers its outcome; only the state change is
    // skipped.
    if (outcome.ok() && found != windows_.end()) found->second.ignores_mouse = ignore;
    return outcome;
}

DesktopOutcome StandinDesktopApp::move_window(std::string_view label, ScreenPoint position) {
    std::lock_guard hold(mutex_);
    DesktopOutcome outcome =
        record("move_window " + std::string(label) + " " + describe(position), DesktopOperation::MoveWindow);
    const auto found = windows_.find(label);
    if (outcome.ok() && found != windows_.end()) found->second.position = position;
    return outcome;
}

DesktopOutcome StandinDesktopApp::show_without_activating(std::string_view label) {
    std::lock_guard hold(mutex_);
    DesktopOutcome outcome =
        record("show_without_activating " + std::string(label), DesktopOperation::ShowWithoutActivating);
    const auto found = windows_.find(label);
    if (outcome.ok() && found != windows_.end()) found->second.visible = true;
    return outcome;
}

std::optional<Monitor> StandinDesktopApp::primary_monitor() {
    std::lock_guard hold(mutex_);
    // A failing call and an unset monitor both answer no monitor.
    if (record("primary_monitor", DesktopOperation::PrimaryMonitor).ok()) return monitor_;
    return std::nullopt;
}

DesktopOutcome StandinDesktopApp::emit_to_all(std::string_view event, std::string_view json_payload) {
    std::lock_guard hold(mutex_);
    DesktopOutcome outcome = record("emit_to_all " + std::string(event) + " " + std::string(json_payload),
                                    DesktopOperation::EmitToAll);
    if (outcome.ok()) events_.push_back({std::string(event), std::string(json_payload)});
    return outcome;
}

DesktopOutcome StandinDesktopApp::start_task(std::function<void()> task) {
    std::lock_guard hold(mutex_);
    DesktopOutcome outcome = record("start_task", DesktopOperation::StartTask);
    // A failed start drops the task; nothing runs until the test drains the queue.
    if (outcome.ok()) tasks_.push_back(std::move(task));
    return outcome;
}

void StandinDesktopApp::remove_tray_icon(std::string_view id) {
    std::lock_guard hold(mutex_);
    const auto found = tray_icons_.find(id);
    // Not recorded, and a picture already set on the icon stays in tray_pictures_.
    if (found != tray_icons_.end()) tray_icons_.erase(found);
}

void StandinDesktopApp::remove_window(std::string_view label) {
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(label);
    if (found != windows_.end()) windows_.erase(found);
}

void StandinDesktopApp::set_primary_monitor(std::optional<Monitor> monitor) {
    std::lock_guard hold(mutex_);
    monitor_ = monitor;
}

void StandinDesktopApp::fail(DesktopOperation operation, std::string description) {
    std::lock_guard hold(mutex_);
    // A second fail() for the same operation replaces its description.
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

std::vector<std::string> StandinDesktopApp::calls() const {
    std::lock_guard hold(mutex_);
    // Answers a copy, so the caller can read it while other threads keep recording.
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

std::optional<StandinWindow> StandinDesktopApp::window(std::string_view label) const {
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(label);
    if (found == windows_.end()) return std::nullopt;
    return found->second;
}

std::size_t StandinDesktopApp::pending_tasks() const {
    std::lock_guard hold(mutex_);
    return tasks_.size();
}

void StandinDesktopApp::run_task(std::size_t index) {
    std::function<void()> task;
    {
        std::lock_guard hold(mutex_);
        // Checked under the same lock that removes the task, so the index refers to one state of
        // the queue.
        if (index >= tasks_.size()) {
            throw std::out_of_range("no queued task at place " + std::to_string(index) + " of " +
                                    std::to_string(tasks_.size()));
        }
        task = std::move(tasks_[index]);
        // Removed before it runs, so it is never run twice and pending_tasks no longer counts it
        // while it runs.
        tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Outside the lock: the task calls back into this desktop.
    task();
}

void StandinDesktopApp::run_newest_task() {
    const std::size_t count = pending_tasks();
    // An empty queue does nothing here, whereas run_task throws.
    if (count > 0) run_task(count - 1);
}

// Tasks queued by a running task are run too, after those queued before them, since the count is
// read again each round.
void StandinDesktopApp::run_all_tasks() {
    while (pending_tasks() > 0) run_task(0);
}

}  // namespace quillon
