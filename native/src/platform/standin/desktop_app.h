// Stand-in desktop framework. It starts as the program's configuration has it
// (the tray icon "main", the windows "main" and "osd", a 1920 x 1080 primary
// monitor at scale 1), records every call as one line of text in call order,
// fails any operation on request, and keeps the worker tasks it is given in a
// queue that the test drains in the order it chooses.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_app.h"

namespace quillon {

enum class DesktopOperation {
    SetTrayIconPicture,
    SetIgnoreMouse,
    MoveWindow,
    ShowWithoutActivating,
    PrimaryMonitor,
    EmitToAll,
    StartTask,
};

struct StandinWindow {
    bool visible = false;
    bool ignores_mouse = false;
    std::optional<ScreenPoint> position;
};

struct EmittedEvent {
    std::string event;
    std::string payload;

    bool operator==(const EmittedEvent&) const = default;
};

class StandinDesktopApp final : public DesktopApp {
public:
    StandinDesktopApp();

    bool has_tray_icon(std::string_view id) override;
    DesktopOutcome set_tray_icon_picture(std::string_view id, const Picture& picture) override;
    bool has_window(std::string_view label) override;
    DesktopOutcome set_ignore_mouse(std::string_view label, bool ignore) override;
    DesktopOutcome move_window(std::string_view label, ScreenPoint position) override;
    DesktopOutcome show_without_activating(std::string_view label) override;
    std::optional<Monitor> primary_monitor() override;
    DesktopOutcome emit_to_all(std::string_view event, std::string_view json_payload) override;
    DesktopOutcome start_task(std::function<void()> task) override;

    // ---- Arranging the desktop ----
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

    // ---- What happened ----
    // One line per call, such as "emit_to_all show-osd true" or
    // "move_window osd 845,940"; failed calls end in " -> failed".
    std::vector<std::string> calls() const;
    void clear_calls();
    std::vector<EmittedEvent> events() const;
    // The picture last set on the tray icon, if any.
    std::optional<Picture> tray_picture(std::string_view id) const;
    std::optional<StandinWindow> window(std::string_view label) const;

    // ---- The worker queue ----
    std::size_t pending_tasks() const;
    // Runs the task at this place of the queue (0 the oldest) and removes it;
    // std::out_of_range when there is no task there.
    void run_task(std::size_t index);
    void run_newest_task();
    // Runs the queued tasks oldest first until the queue is empty.
    void run_all_tasks();

private:
    std::optional<std::string> failure(DesktopOperation operation) const;
    DesktopOutcome record(std::string call, DesktopOperation operation);

    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> tray_icons_;
    std::map<std::string, Picture, std::less<>> tray_pictures_;
    std::map<std::string, StandinWindow, std::less<>> windows_;
    std::optional<Monitor> monitor_;
    std::map<DesktopOperation, std::string> failures_;
    std::vector<std::string> calls_;
    std::vector<EmittedEvent> events_;
    std::vector<std::function<void()>> tasks_;
    std::function<void()> while_setting_tray_picture_;
};

}  // namespace quillon
