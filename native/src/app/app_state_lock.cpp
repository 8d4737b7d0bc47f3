/*
 * Locks AppState for a guard's lifetime, poisoning it when the guard is left by an exception.
 */
#include "app/app_state_lock.h"

#include <exception>

namespace quillon {

AppStateGuard::AppStateGuard(AppState& state)
    : state_(state), hold_(state.mutex), exceptions_at_entry_(std::uncaught_exceptions()) {}

AppStateGuard::~AppStateGuard() {
    if (std::uncaught_exceptions() > exceptions_at_entry_) state_.poisoned = true;
}

}  // namespace quillon
