#include "app/program_context.h"

namespace quillon {

namespace {

std::atomic<ProgramContext*> current_context{nullptr};

ProgramContext& process_context() {
    // Never destroyed: threads of the program (the log writer, UI tasks) may
    // still reach it while the process ends.
    static ProgramContext* const context =
        new ProgramContext(system_ports());
    return *context;
}

}  // namespace

ProgramContext::ProgramContext(const Ports& ports_in_use) : ports(ports_in_use) {}

ProgramContext& program_context() {
    ProgramContext* context = current_context.load(std::memory_order_acquire);
    return context != nullptr ? *context : process_context();
}

ScopedProgramContext::ScopedProgramContext(const Ports& ports_in_use)
    : context_(ports_in_use), previous_(current_context.exchange(&context_, std::memory_order_acq_rel)) {}

ScopedProgramContext::~ScopedProgramContext() {
    current_context.store(previous_, std::memory_order_release);
}

std::uint64_t now_ms() { return now_ms(program_context()); }

std::uint64_t now_ms(ProgramContext& context) {
    const Clock& clock = *context.ports.clock;
    std::call_once(context.start_once, [&] { context.start_ns = clock.monotonic_ns(); });
    const std::uint64_t now = clock.monotonic_ns();
    return now > context.start_ns ? (now - context.start_ns) / 1'000'000 : 0;
}

}  // namespace quillon
