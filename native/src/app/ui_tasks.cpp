/*
 * Turns the effects of a mode change into what the user sees. announce picks a path by the
 * effects' kind: a toggle or a foreground change is handed to the framework as a task, and
 * settings are shown on the calling thread. Each path tells the pages, sets the tray picture and,
 * for a toggle or a changed setting, shows the display. Every step carries the stamp taken when
 * the change was decided, and the pages and the tray each drop a stamp no newer than the last they
 * took, so tasks that run out of order leave the newest mode shown.
 */
#include "app/ui_tasks.h"

#include <optional>
#include <utility>

#include "app/debug_log.h"
#include "app/mode_listener.h"
#include "app/osd.h"
#include "app/program_context.h"

namespace quillon {

void tell_pages_language(AppHandle app, bool vietnamese, TrayStamp stamp) {
    LanguageEventOrder& order = program_context().language_events;
    std::lock_guard hold(order.mutex);
    // A stamp equal to the newest is dropped as well, so each change is emitted at most once.
    // Since newest starts at 0, a stamp of 0 is never emitted.
    if (stamp <= order.newest) return;
    order.newest = stamp;
    // The pages follow the mode on their own; a failed emit changes nothing here.
    (void)app.app->emit_to_all("language-toggled", vietnamese ? "true" : "false");
}

void language_toggled_task(const LanguageToggledTask& task) {
    tell_pages_language(task.app, task.vietnamese, task.stamp);
    update_tray_icon_stamped(task.app, task.vietnamese, task.stamp);
    show_osd(task.app, task.vietnamese, task.osd_position);
}

void tray_refresh_task(const TrayRefreshTask& task) {
    tell_pages_language(task.app, task.vietnamese, task.stamp);
    update_tray_icon_stamped(task.app, task.vietnamese, task.stamp);
}

void start_language_toggled_task(AppHandle app, std::string osd_position, bool vietnamese, TrayStamp stamp) {
    LanguageToggledTask task{app, std::move(osd_position), vietnamese, stamp};
    // The task is moved into the lambda, so the display position string lives as long as the task.
    // A failed start is only logged, and nothing shows that change.
    const Outcome started = app.app->start_task([task = std::move(task)] { language_toggled_task(task); });
    if (!started.ok()) debug_log("Failed to start UI task: " + started.error);
}

void start_tray_refresh_task(AppHandle app, bool vietnamese, TrayStamp stamp) {
    TrayRefreshTask task{app, vietnamese, stamp};
    const Outcome started = app.app->start_task([task] { tray_refresh_task(task); });
    if (!started.ok()) debug_log("Failed to start UI task: " + started.error);
}

// These overloads take a stamp now, for callers whose change carries none of its own.
void start_language_toggled_task(AppHandle app, std::string osd_position, bool vietnamese) {
    start_language_toggled_task(app, std::move(osd_position), vietnamese, take_tray_stamp());
}

void start_tray_refresh_task(AppHandle app, bool vietnamese) {
    start_tray_refresh_task(app, vietnamese, take_tray_stamp());
}

void announce(const ModeEffects& effects) {
    // Effects that show nothing do not reach the mode listener either.
    if (!effects.shows_anything()) return;
    tell_mode_listener();
    const std::optional<AppHandle> app = app_handle();
    // Before the handle is set, the listener has been told and the screen is left alone.
    if (!app) return;
    switch (effects.kind) {
        case ModeEffects::Kind::nothing: return;
        case ModeEffects::Kind::toggled:
            start_language_toggled_task(*app, effects.osd_position, effects.vietnamese, effects.tray_stamp);
            return;
        case ModeEffects::Kind::followed_foreground:
            start_tray_refresh_task(*app, effects.vietnamese, effects.tray_stamp);
            return;
        case ModeEffects::Kind::settings_applied:
            // A command's settings can set the mode back (the stored `enabled`
            // after a hotkey toggle): the pages must hear it as the tray does.
            if (effects.mode_changed) tell_pages_language(*app, effects.vietnamese, effects.tray_stamp);
            // The tray is set even when the mode did not change. This runs on the caller's thread,
            // and no lock is held here while the framework sets the picture.
            update_tray_icon_stamped(*app, effects.vietnamese, effects.tray_stamp);
            if (effects.mode_changed) show_osd(*app, effects.vietnamese, effects.osd_position);
            return;
    }
}

}  // namespace quillon
