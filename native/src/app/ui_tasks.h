// Showing the mode: announce, the one way the keyboard side shows the effects
// of a change once HOOK_STATE is released, and the two short UI tasks it
// starts on the framework's worker threads, so that the hook thread never
// waits for the screen. Each task carries everything it needs and takes no
// lock of the keyboard side.
#pragma once

#include <string>

#include "app/app_handle.h"
#include "keyboard/mode_effects.h"
#include "app/tray_icon.h"

namespace quillon {

// After a language toggle: the event "language-toggled", the tray picture and
// the on-screen display.
struct LanguageToggledTask {
    AppHandle app;
    std::string osd_position;
    bool vietnamese = true;
    TrayStamp stamp = 0;
};

// After a change of foreground window that changed the effective mode.
struct TrayRefreshTask {
    AppHandle app;
    bool vietnamese = true;
    TrayStamp stamp = 0;
};

void language_toggled_task(const LanguageToggledTask& task);
void tray_refresh_task(const TrayRefreshTask& task);

// Shows the effects through the application handle (nothing before the
// handle is set) and tells the mode listener (mode_listener.h), handle or
// not. Called with no lock of the keyboard side held.
void announce(const ModeEffects& effects);

// Hand the task to the framework, stamped now or with the stamp taken when
// the change was decided; nothing waits for it.
void start_language_toggled_task(AppHandle app, std::string osd_position, bool vietnamese);
void start_tray_refresh_task(AppHandle app, bool vietnamese);
void start_language_toggled_task(AppHandle app, std::string osd_position, bool vietnamese, TrayStamp stamp);
void start_tray_refresh_task(AppHandle app, bool vietnamese, TrayStamp stamp);

}  // namespace quillon
