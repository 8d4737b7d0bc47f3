/*
 * Stores the application handle once in an atomic slot and reads it without a lock.
 */
#include "app/app_handle.h"

#include "app/program_context.h"

namespace quillon {

bool set_app_handle(AppHandle handle) {
    DesktopApp* empty = nullptr;
    // Succeeds only while the slot is still null.
    return program_context().app_handle.app.compare_exchange_strong(empty, handle.app, std::memory_order_acq_rel);
}

std::optional<AppHandle> app_handle() {
    DesktopApp* app = program_context().app_handle.app.load(std::memory_order_acquire);
    if (app == nullptr) return std::nullopt;
    return AppHandle{app};
}

}  // namespace quillon
