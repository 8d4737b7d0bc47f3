// APP_HANDLE: the set-once handle to the running desktop application, through
// which the keyboard side sets the tray picture, shows the on-screen display
// and emits events. Empty until the application set-up stores it; while it is
// empty, toggles and foreground changes show nothing on screen.
#pragma once

#include <atomic>
#include <optional>

#include "platform/desktop_app.h"

namespace quillon {

// A copy of the handle; the application it names outlives every copy.
struct AppHandle {
    DesktopApp* app = nullptr;
};

struct AppHandleSlot {
    std::atomic<DesktopApp*> app{nullptr};
};

// Stores the handle once; a later attempt keeps the first and returns false.
bool set_app_handle(AppHandle handle);

// A copy of the handle, or none before the set-up stored it.
std::optional<AppHandle> app_handle();

}  // namespace quillon
