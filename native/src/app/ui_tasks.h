// Showing the mode: announce, the one way the keyboard side shows the effects
// of a change once HOOK_STATE is released, and the two short UI tasks it
// starts on the framework's worker threads, so that the hook thread never
// waits for the screen. Each task carries everything it needs and takes no
// lock of the keyboard side.
#pragma once

#include <mutex>
#include <string>

#include "app/app_handle.h"
#include "keyboard/mode_effects.h"
#include "app/tray_icon.h"

namespace quillon {

// The pages hear "language-toggled" whenever the effective mode changes,
// whatever changed it (a toggle, a command's settings, the window in front),
// and show the mode of the last one they hear. Each event carries the stamp
// of the change it tells of, and one older than an event already sent is
// dropped, so that tasks run out of order never leave the pages showing a
// mode the keys no longer meet.
struct LanguageEventOrder {
    // Held while the event is emitted, so that events leave in stamp order:
    // the desktops' emit only queues the event and never waits for the UI
    // thread. Taken after HOOK_STATE has been released; no lock is taken while held.
    std::mutex mutex;
    TrayStamp newest = 0;  // the stamp of the newest event sent
};

// Emits "language-toggled" with the mode, unless a newer change was told already.
void tell_pages_language(AppHandle app, bool vietnamese, TrayStamp stamp);

// After a language toggle: the event "language-toggled", the tray picture and
// the on-screen display.
struct LanguageToggledTask {
    AppHandle app;
    std::string osd_position;
    bool vietnamese = true;
    TrayStamp stamp = 0;
};

// After a change of foreground window that changed the effective mode: the
// event "language-toggled" and the tray picture.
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
