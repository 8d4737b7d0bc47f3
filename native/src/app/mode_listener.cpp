/*
 * Keeps one replaceable mode-change callback behind a mutex and calls it on request.
 */
#include "app/mode_listener.h"

#include <utility>

#include "app/program_context.h"

namespace quillon {

void set_mode_listener(std::function<void()> heard) {
    ModeListenerSlot& slot = program_context().mode_listener;
    std::lock_guard hold(slot.mutex);
    slot.heard = std::move(heard);
}

void tell_mode_listener() {
    ModeListenerSlot& slot = program_context().mode_listener;
    std::lock_guard hold(slot.mutex);
    // The callback runs under the mutex, so a replacement waits for a running call.
    if (slot.heard) slot.heard();
}

}  // namespace quillon
