// The program's process-wide values, gathered in one ProgramContext so that
// each test can start from a fresh one: the ports, the commands' AppState, the
// keyboard side (HOOK_STATE, the hook handles and the hook thread, the
// counters of the system's own input, the game-list cache and the thread that
// refreshes it), START and now_ms, APP_HANDLE, TRAY_ICONS, MODE_LISTENER and the
// debug log.
//
// The locks are declared in the order they are taken: AppState, HOOK_STATE,
// GAME_CONFIG_CACHE, then the debug log's buffer, which takes no other. The
// game list refresher takes GAME_CONFIG_CACHE only, and only to exchange the list.
// MODE_LISTENER's mutex may be taken under AppState and takes no other.
//
// The program has one context, created on first use with the system's ports
// and never destroyed. A test installs its own, on the ports it scripts, with
// ScopedProgramContext.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ports.h"
#include "app/app_handle.h"
#include "app/mode_listener.h"
#include "app/debug_log.h"
#include "hook/game_list.h"
#include "keyboard/hook_state.h"
#include "app/tray_icon.h"
#include "app/app_state.h"

namespace quillon {

// The hook thread of the context. The program's runs for the life of the
// process; a context that goes while its thread still runs leaves the thread
// to the process rather than ending it.
struct HookThread {
    std::mutex mutex;
    std::thread thread;

    HookThread() = default;
    HookThread(const HookThread&) = delete;
    HookThread& operator=(const HookThread&) = delete;
    ~HookThread() {
        if (thread.joinable()) thread.detach();
    }
};

struct ProgramContext {
    explicit ProgramContext(const Ports& ports_in_use);
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    // Every one set. Replace them only while no hook thread is running.
    Ports ports;

    AppState app_state;        // the commands' settings; taken before HOOK_STATE
    HookStateLock hook_state;  // HOOK_STATE

    // Hook handles as integers; 0 is none.
    std::atomic<std::uintptr_t> keyboard_hook{0};  // KEYBOARD_HOOK
    std::atomic<std::uintptr_t> mouse_hook{0};     // MOUSE_HOOK

    std::once_flag start_once;  // START, set by the first now_ms
    std::uint64_t start_ns = 0;

    std::atomic<std::uint64_t> last_send_ms{0};        // LAST_SEND_MS
    std::atomic<std::uint64_t> injected_in_flight{0};  // INJECTED_IN_FLIGHT
    std::atomic<bool> sending_input{false};            // SENDING_INPUT

    GameConfigCache game_config_cache;  // GAME_CONFIG_CACHE

    // What is declared below goes before the log and may still log while it
    // goes; what is declared above goes after it and logs nothing then.
    DebugLog log;  // LOG_BUFFER, LOG_SENDER, LOG_INIT and the writer

    HookThread hook_thread;
    GameListRefresher game_list_refresher;  // ended and joined before the log goes

    AppHandleSlot app_handle;  // APP_HANDLE
    ModeListenerSlot mode_listener;  // MODE_LISTENER
    TrayIcons tray_icons;      // TRAY_ICONS and the tray stamps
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
    ProgramContext* previous_;
};

// The ports of the current context.
inline Ports& ports() { return program_context().ports; }

// Whole milliseconds since the first call of now_ms in this context; the
// first call returns 0.
std::uint64_t now_ms();
// The same for a given context, for a thread that must not depend on which
// context is current (the game list refresher, while its context goes).
std::uint64_t now_ms(ProgramContext& context);

// Takes HOOK_STATE of the current context.
inline HookStateGuard lock_hook_state() { return HookStateGuard(program_context().hook_state); }

}  // namespace quillon
