// Taking the AppState lock. The lock is sticky-poisoned: a holder that an
// exception leaves marks it, and every later taker is told so.
#pragma once

#include <mutex>
#include <string_view>

#include "app/app_state.h"

namespace quillon {

inline constexpr std::string_view POISONED_LOCK_TEXT = "Lock error: poisoned lock: another task failed inside";

// Holds the AppState lock for its lifetime. Leaving its scope through an
// exception poisons the lock before releasing it.
class AppStateGuard {
public:
    explicit AppStateGuard(AppState& state);
    ~AppStateGuard();
    AppStateGuard(const AppStateGuard&) = delete;
    AppStateGuard& operator=(const AppStateGuard&) = delete;

    // Whether an earlier holder failed inside; the record may then be half changed.
    bool poisoned() const { return state_.poisoned; }
    QuillonSettings& settings() { return state_.settings; }

private:
    AppState& state_;
    std::unique_lock<std::mutex> hold_;
    int exceptions_at_entry_;
};

}  // namespace quillon
