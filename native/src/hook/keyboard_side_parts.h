// The parts of the program that the keyboard side's adapters work on, as one
// record: the ports, HOOK_STATE, the hook handles and the hook thread, START
// and now_ms, the counters of the system's own input, the game-list cache and
// its refresher, and the three things the keyboard side asks of the program
// around it (a debug-log line, the start of the log's writer, showing a change
// of mode). The program's context (app/program_context.h) is built on it and
// owns it; the adapters reach only this record, never the context, so that
// the application depends on the keyboard side and not the other way round.
//
// The locks of the record are taken in this order: HOOK_STATE, then
// GAME_CONFIG_CACHE. The game list refresher takes GAME_CONFIG_CACHE only, and
// only to exchange the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "hook/game_list.h"
#include "keyboard/hook_state.h"
#include "keyboard/mode_effects.h"
#include "platform/ports.h"

namespace quillon {

// The hook thread. The program's runs for the life of the process; parts that
// go while their thread still runs leave the thread to the process rather
// than ending it.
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

// What the keyboard side asks of the program around it, as plain functions,
// every one set by the program. None is called on the road of an ordinary
// key: `announce` only after a key changed what the mode shows, and always
// with no lock of the keyboard side held.
struct KeyboardSideLinks {
    void (*log)(std::string_view line) = nullptr;
    void (*start_log_writer)() = nullptr;
    void (*announce)(const ModeEffects& effects) = nullptr;
};

struct KeyboardSideParts {
    KeyboardSideParts(const Ports& ports_in_use, const KeyboardSideLinks& links_in_use);
    KeyboardSideParts(const KeyboardSideParts&) = delete;
    KeyboardSideParts& operator=(const KeyboardSideParts&) = delete;

    // Every one set. Replace them only while no hook thread is running.
    Ports ports;
    KeyboardSideLinks links;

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

    HookThread hook_thread;
    // Declared last: ended and joined before the cache and the ports it reads go.
    GameListRefresher game_list_refresher;
};

// The current parts: those made current with make_keyboard_side_parts_current
// while they are, otherwise the program's own.
KeyboardSideParts& keyboard_side_parts();

// How the program's own parts are made, on first use. The program sets it
// while it starts up (before main), so that the keyboard side reaches the
// parts of the program's context even when it runs before anything else has
// made that context. Without it, a program of the keyboard side alone gets
// parts of their own on the system's ports, which log and show nothing.
void set_program_keyboard_side_parts_maker(KeyboardSideParts& (*make)());

// Makes `parts` current (none: the program's again) and returns the parts
// current before, none when they were the program's. Not for use while other
// threads may reach the keyboard side.
KeyboardSideParts* make_keyboard_side_parts_current(KeyboardSideParts* parts);

// The ports of the current parts.
inline Ports& keyboard_side_ports() { return keyboard_side_parts().ports; }

// Takes HOOK_STATE of the current parts.
inline HookStateGuard lock_hook_state() { return HookStateGuard(keyboard_side_parts().hook_state); }

// Whole milliseconds since the first call of now_ms on these parts; the first
// call returns 0.
std::uint64_t now_ms();
// The same for given parts, for a thread that must not depend on which parts
// are current (the game list refresher, while its parts go).
std::uint64_t now_ms(KeyboardSideParts& parts);

// One line in the program's debug log.
inline void log_keyboard_side(std::string_view line) { keyboard_side_parts().links.log(line); }

// Shows what a change of mode shows (the tray picture, the on-screen display,
// the mode listener). Called with no lock of the keyboard side held.
inline void announce_mode_effects(const ModeEffects& effects) { keyboard_side_parts().links.announce(effects); }

}  // namespace quillon
