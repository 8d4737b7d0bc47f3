/*
 * Picks the keyboard context the keyboard side runs in: the one a live ScopedKeyboardContext
 * installed, else a program-wide context built on system_ports() at first use. Each scope restores
 * the pointer it replaced, so nested scopes must end in reverse order. now_ms counts milliseconds
 * from its first call on the current context's clock.
 */
#include "platform/windows_input/keyboard_context.h"

namespace quillon {

namespace {

std::atomic<KeyboardContext*> current_context{nullptr};

KeyboardContext& program_context() {
    // Never destroyed: threads of the program (the log writer, UI tasks) may
    // still reach it while the process ends.
    static KeyboardContext* const context =
        new KeyboardContext(system_ports());
    return *context;
}

}  // namespace

KeyboardContext::KeyboardContext(const Ports& ports_in_use) : ports(ports_in_use) {}

KeyboardContext& keyboard_context() {
    KeyboardContext* context = current_context.load(std::memory_order_acquire);
    return context != nullptr ? *context : program_context();
}

ScopedKeyboardContext::ScopedKeyboardContext(const Ports& ports_in_use)
    : context_(ports_in_use), previous_(current_context.exchange(&context_, std::memory_order_acq_rel)) {}

ScopedKeyboardContext::~ScopedKeyboardContext() {
    current_context.store(previous_, std::memory_order_release);
}

std::uint64_t now_ms() {
    KeyboardContext& context = keyboard_context();
    const Clock& clock = *context.ports.clock;
    std::call_once(context.start_once, [&] { context.start_ns = clock.monotonic_ns(); });
    const std::uint64_t now = clock.monotonic_ns();
    // A reading at or before the start gives 0 rather than a wrapped unsigned difference; e.g.
    // start 5'000'000 ns and now 12'400'000 ns give 7 ms.
    return now > context.start_ns ? (now - context.start_ns) / 1'000'000 : 0;
}

}  // namespace quillon
