// The ports through which the keyboard side reaches the operating system
// (the clock has its own, platform/clock.h).
// On Windows they start as the Win32 implementations, elsewhere as the
// stand-in desktop; tests and the desk driver put the stand-in desktop in place
// before the keyboard side starts.
#pragma once

#include "platform/foreground_window.h"
#include "platform/hooks.h"
#include "platform/input_sender.h"
#include "platform/key_state.h"
#include "platform/registry.h"

namespace quillon {

struct Ports {
    HookPort* hooks = nullptr;
    KeyStatePort* key_state = nullptr;
    InputPort* input = nullptr;
    ForegroundPort* foreground = nullptr;
    RegistryPort* registry = nullptr;
};

// The ports in use. Replace them only while no hook thread is running.
Ports& ports();
void use_ports(const Ports& replacement);

}  // namespace quillon
