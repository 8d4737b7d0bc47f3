/*
 * Starts the keyboard hook's thread. install_hook first creates or updates the shared HookState
 * under its guard, then spawns hook_thread_main on a new heap-allocated thread unless a keyboard
 * hook handle is already recorded. That thread installs the keyboard hook, and the mouse hook if
 * there is none yet, stores their handles and runs the message loop. wait_for_hook_thread_end
 * joins the latest thread under the same mutex that spawning holds.
 */
#include "platform/windows_input/hook_thread.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/input_codes.h"
#include "platform/windows_input/debug_log.h"
#include "platform/windows_input/hook_procs.h"
#include "platform/windows_input/keyboard_context.h"

namespace quillon {

namespace {

std::mutex hook_thread_mutex;
// Never destroyed: a joinable thread left at exit would end the process.
std::thread* hook_thread = nullptr;

// Seeds the hook's modifier tracking with the keyboard's physical state at install time.
ModifiersHeld modifiers_held_now() {
    KeyStatePort& keys = *ports().key_state;
    return ModifiersHeld{async_down(keys, vk::control), async_down(keys, vk::shift), async_down(keys, vk::menu)};
}

[[noreturn]] void fail_to_spawn(const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
    std::exit(101);
}

}  // namespace

void install_hook(QuillonSettings settings) {
    debug_log("Installing hook on dedicated thread...");
    start_file_logger_once();
    {
        HookStateGuard guard = lock_hook_state();
        if (!guard.exists()) guard.create_if_absent(settings.clone(), modifiers_held_now());
        if (!guard.damaged()) apply_settings(guard.state(), std::move(settings));
    }
    if (keyboard_context().keyboard_hook.load() != 0) {
        debug_log("Hook already installed");
        return;
    }
    std::lock_guard lock(hook_thread_mutex);
    try {
        // The new thread is started before the old one is detached; if the system cannot create
        // it, the process exits with status 101.
        auto* started = new std::thread(hook_thread_main);
        // The previous thread (of an earlier keyboard context) has ended or
        // is left to the process.
        if (hook_thread != nullptr && hook_thread->joinable()) hook_thread->detach();
        hook_thread = started;
    } catch (const std::system_error& error) {
        fail_to_spawn(error);
    }
}

void hook_thread_main() {
    KeyboardContext& context = keyboard_context();
    HookPort& hooks = *ports().hooks;
    const HookHandle keyboard = hooks.install_keyboard_hook(&keyboard_hook_proc);
    // On failure no handle is stored, so keyboard_hook stays zero and a later install_hook spawns
    // a new thread to try again.
    if (keyboard == 0) {
        debug_log("SetWindowsHookExW failed inside hook thread!");
        return;
    }
    context.keyboard_hook.store(keyboard);
    // A mouse hook left by an earlier thread is kept, so at most one is installed through this
    // path.
    if (context.mouse_hook.load() == 0) {
        const HookHandle mouse = hooks.install_mouse_hook(&mouse_hook_proc);
        if (mouse != 0) {
            context.mouse_hook.store(mouse);
            debug_log("Mouse hook installed successfully");
        } else {
            debug_log("Failed to install mouse hook");
        }
    }
    debug_log("Hook installed successfully on dedicated thread");
    // The hooks' callbacks are dispatched while this thread runs its message loop, so it stays
    // here for as long as the hooks must work.
    hooks.run_message_loop();
    debug_log("Hook thread message loop exited");
}

// Holding the mutex while joining makes a concurrent install_hook wait until the thread has ended.
void wait_for_hook_thread_end() {
    std::lock_guard lock(hook_thread_mutex);
    if (hook_thread != nullptr && hook_thread->joinable()) hook_thread->join();
}

}  // namespace quillon
