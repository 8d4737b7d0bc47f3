/*
 * The command entry points of the keyboard side: each takes HOOK_STATE through lock_hook_state,
 * reads or changes the state, and lets the guard go before anything is announced. Toggling and
 * saving settings work on repaired_state and do nothing when it yields no state. The queries
 * instead check exists and damaged and fall back to a fixed answer. Mode effects gathered under
 * the lock reach announce_mode_effects only after the inner block has closed, so the program's
 * announce link never runs with HOOK_STATE held.
 */
#include "hook/keyboard_side.h"

#include <string>
#include <utility>

#include "keyboard/hook_state.h"
#include "hook/keyboard_side_parts.h"
#include "keyboard/replacement_limit.h"
#include "hook/foreground.h"
#include "text/utf.h"

namespace quillon {

bool toggle_keyboard_language() {
    log_keyboard_side("toggle_keyboard_language called");
    ModeEffects toggled;
    {
        HookStateGuard guard = lock_hook_state();
        HookState* state = guard.repaired_state();
        // With no state nothing toggles, nothing is announced, and the default answer true is
        // returned.
        if (state == nullptr) return true;
        toggled = toggle_mode(*state);
    }
    announce_mode_effects(toggled);
    return toggled.vietnamese;
}

namespace {

// A trigger as the log shows it: whole when short, else its first bytes up
// to a character boundary.
std::string trigger_for_log(const std::string& trigger) {
    constexpr std::size_t SHOWN_BYTES = 64;
    // A trigger of 64 bytes or fewer is logged whole; a 65-byte one is cut and gets "..."
    // appended.
    if (trigger.size() <= SHOWN_BYTES) return trigger;
    return std::string(cut_utf8_at_boundary(trigger, SHOWN_BYTES)) + "...";
}

}  // namespace

void log_replacements_not_expanded(const QuillonSettings& settings) {
    for (const std::string& trigger : triggers_too_long_to_expand(settings)) {
        log_keyboard_side("Abbreviation \"" + trigger_for_log(trigger) +
                          "\" is not expanded: its replacement is longer than " +
                          std::to_string(MAX_REPLACEMENT_UNITS) + " UTF-16 units");
    }
}

void update_keyboard_settings(QuillonSettings settings) {
    log_keyboard_side("update_keyboard_settings called");
    log_replacements_not_expanded(settings);
    // Built before the lock and, once exchanged, dropped after it: see PreparedSettings.
    PreparedSettings prepared = prepare_settings(std::move(settings));
    ModeEffects applied;
    {
        HookStateGuard guard = lock_hook_state();
        HookState* state = guard.repaired_state();
        // Without a state the prepared settings are dropped unapplied and nothing is announced.
        if (state == nullptr) return;
        applied = apply_saved_settings(*state, prepared);
    }
    announce_mode_effects(applied);
}

bool current_vietnamese_mode() {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return true;
    return guard.state().vietnamese_mode;
}

std::optional<bool> effective_keyboard_mode() {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return std::nullopt;
    return effective_vietnamese_mode(guard.state());
}

std::optional<std::string> keyboard_toggle_language() {
    HookStateGuard guard = lock_hook_state();
    // Unlike the other queries, this one answers even while the state is damaged.
    if (!guard.exists()) return std::nullopt;
    return guard.state().settings.hotkey.toggleLanguage;
}

bool keys_type_vietnamese() {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return true;
    const HookState& state = guard.state();
    const WindowHandle front = keyboard_side_ports().foreground->foreground_window();
    // The same window as at the last key, so the stored classification still holds.
    if (front == state.last_foreground) {
        return !state.app_class.pass_through && effective_vietnamese_mode(state);
    }
    // The override is off in a newly classified application.
    const AppClass arriving = classify_process(foreground_process_path(front), state.settings);
    return !arriving.pass_through && effective_vietnamese_mode(state, arriving, false);
}

}  // namespace quillon
