#include "hook/keyboard_side_parts.h"

namespace quillon {

namespace {

void log_nothing(std::string_view) {}
void start_no_log_writer() {}
void announce_nothing(const ModeEffects&) {}

// Never destroyed, as the program's context is not.
KeyboardSideParts& keyboard_side_alone() {
    static KeyboardSideParts* const parts =
        new KeyboardSideParts(system_ports(), KeyboardSideLinks{&log_nothing, &start_no_log_writer, &announce_nothing});
    return *parts;
}

// Set before main or never, so read without a lock.
KeyboardSideParts& (*make_program_parts)() = &keyboard_side_alone;

std::atomic<KeyboardSideParts*> current_parts{nullptr};
// The program's own, once made: after that first call, a key reaches them
// with two loads, as it reaches the current ones.
std::atomic<KeyboardSideParts*> program_parts{nullptr};

[[gnu::noinline]] KeyboardSideParts& first_program_parts() {
    KeyboardSideParts& parts = make_program_parts();
    program_parts.store(&parts, std::memory_order_release);
    return parts;
}

}  // namespace

KeyboardSideParts::KeyboardSideParts(const Ports& ports_in_use, const KeyboardSideLinks& links_in_use)
    : ports(ports_in_use), links(links_in_use) {}

KeyboardSideParts& keyboard_side_parts() {
    if (KeyboardSideParts* parts = current_parts.load(std::memory_order_acquire)) return *parts;
    if (KeyboardSideParts* parts = program_parts.load(std::memory_order_acquire)) return *parts;
    return first_program_parts();
}

void set_program_keyboard_side_parts_maker(KeyboardSideParts& (*make)()) { make_program_parts = make; }

KeyboardSideParts* make_keyboard_side_parts_current(KeyboardSideParts* parts) {
    return current_parts.exchange(parts, std::memory_order_acq_rel);
}

std::uint64_t now_ms() { return now_ms(keyboard_side_parts()); }

std::uint64_t now_ms(KeyboardSideParts& parts) {
    const Clock& clock = *parts.ports.clock;
    std::call_once(parts.start_once, [&] { parts.start_ns = clock.monotonic_ns(); });
    const std::uint64_t now = clock.monotonic_ns();
    return now > parts.start_ns ? (now - parts.start_ns) / 1'000'000 : 0;
}

}  // namespace quillon
