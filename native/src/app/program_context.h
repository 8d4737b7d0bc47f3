// The program's process-wide values, gathered in one ProgramContext so that
// each test can start from a fresh one: the keyboard side's parts (the ports,
// HOOK_STATE, the hook handles and the hook thread, START and now_ms, the
// counters of the system's own input, the game-list cache and the thread that
// refreshes it: hook/keyboard_side_parts.h), and the application's own: the
// commands' AppState, APP_HANDLE, TRAY_ICONS, MODE_LISTENER, the order of the
// language events and the debug log.
//
// The locks are taken in this order: AppState, HOOK_STATE, GAME_CONFIG_CACHE,
// then the debug log's buffer, which takes no other. MODE_LISTENER's mutex
// and that of the language events may be taken under AppState, never under
// HOOK_STATE, and take none of the program's other locks.
//
// The program has one context, created on first use with the system's ports
// and never destroyed. A test installs its own, on the ports it scripts, with
// ScopedProgramContext.
#pragma once

#include "app/app_handle.h"
#include "app/app_state.h"
#include "app/debug_log.h"
#include "app/mode_listener.h"
#include "app/tray_icon.h"
#include "app/ui_tasks.h"
#include "hook/keyboard_side_parts.h"
#include "platform/ports.h"

namespace quillon {

// The keyboard side's parts come first, so that they are made before the
// application's and go after them: the log goes before the refresher and the
// hook thread, neither of which logs while it goes.
struct ProgramContext : KeyboardSideParts {
    explicit ProgramContext(const Ports& ports_in_use);
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    AppState app_state;  // the commands' settings; taken before HOOK_STATE

    DebugLog log;  // LOG_BUFFER, LOG_SENDER, LOG_INIT and the writer

    AppHandleSlot app_handle;            // APP_HANDLE
    ModeListenerSlot mode_listener;      // MODE_LISTENER
    TrayIcons tray_icons;                // TRAY_ICONS and the tray stamps
    LanguageEventOrder language_events;  // the stamp of the last "language-toggled"
};

// The current context: the test's own while a ScopedProgramContext lives,
// otherwise the program's.
ProgramContext& program_context();

// Makes a fresh context current for its lifetime, then restores the previous
// one. Not for use while other threads may reach the context.
class ScopedProgramContext {
public:
    explicit ScopedProgramContext(const Ports& ports_in_use);
    ~ScopedProgramContext();
    ScopedProgramContext(const ScopedProgramContext&) = delete;
    ScopedProgramContext& operator=(const ScopedProgramContext&) = delete;

    ProgramContext& context() { return context_; }

private:
    ProgramContext context_;
    KeyboardSideParts* previous_;
};

// The ports of the current context.
inline Ports& ports() { return program_context().ports; }

}  // namespace quillon
