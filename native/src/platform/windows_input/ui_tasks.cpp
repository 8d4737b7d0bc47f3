/*
 * Runs the UI side of a mode change: each start_ function takes a tray stamp at once on the
 * caller's thread and hands a task to the application, which later emits language-toggled to every
 * page, updates the tray under that stamp and shows the OSD, or only refreshes the tray. A task
 * that cannot be started is only logged.
 */
#include "platform/windows_input/ui_tasks.h"

#include <utility>

#include "platform/windows_input/debug_log.h"
#include "platform/windows_input/osd.h"

namespace quillon {

void language_toggled_task(const LanguageToggledTask& task) {
    // The pages follow the mode on their own; a failed emit changes nothing here.
    task.app.app->emit_to_all("language-toggled", task.vietnamese ? "true" : "false");
    update_tray_icon_stamped(task.app, task.vietnamese, task.stamp);
    show_osd(task.app, task.vietnamese, task.osd_position);
}

void tray_refresh_task(const TrayRefreshTask& task) {
    update_tray_icon_stamped(task.app, task.vietnamese, task.stamp);
}

void start_language_toggled_task(AppHandle app, std::string osd_position, bool vietnamese) {
    LanguageToggledTask task{app, std::move(osd_position), vietnamese, take_tray_stamp()};
    const DesktopOutcome started =
        app.app->start_task([task = std::move(task)] { language_toggled_task(task); });
    if (!started.ok()) debug_log("Failed to start UI task: " + *started.error);
}

void start_tray_refresh_task(AppHandle app, bool vietnamese) {
    TrayRefreshTask task{app, vietnamese, take_tray_stamp()};
    const DesktopOutcome started = app.app->start_task([task] { tray_refresh_task(task); });
    if (!started.ok()) debug_log("Failed to start UI task: " + *started.error);
}

}  // namespace quillon
