#include "hook/keyboard_side.h"

#include <utility>

#include "app/ui_tasks.h"
#include "keyboard/hook_state.h"
#include "app/program_context.h"
#include "app/debug_log.h"

namespace quillon {

bool toggle_keyboard_language() {
    debug_log("toggle_keyboard_language called");
    ModeEffects toggled;
    {
        HookStateGuard guard = lock_hook_state();
        HookState* state = guard.repaired_state();
        if (state == nullptr) return true;
        toggled = toggle_mode(*state);
    }
    announce(toggled);
    return toggled.vietnamese;
}

void update_keyboard_settings(QuillonSettings settings) {
    debug_log("update_keyboard_settings called");
    // Built before the lock and, once exchanged, dropped after it: see PreparedSettings.
    PreparedSettings prepared = prepare_settings(std::move(settings));
    ModeEffects applied;
    {
        HookStateGuard guard = lock_hook_state();
        HookState* state = guard.repaired_state();
        if (state == nullptr) return;
        applied = apply_saved_settings(*state, prepared);
    }
    announce(applied);
}

bool current_vietnamese_mode() {
    HookStateGuard guard = lock_hook_state();
    if (!guard.exists() || guard.damaged()) return true;
    return guard.state().vietnamese_mode;
}

}  // namespace quillon
