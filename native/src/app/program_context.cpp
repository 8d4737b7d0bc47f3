#include "app/program_context.h"

#include "app/ui_tasks.h"

namespace quillon {

namespace {

std::atomic<ProgramContext*> current_context{nullptr};

ProgramContext& process_context() {
    // Never destroyed: threads of the program (the log writer, UI tasks) may
    // still reach it while the process ends.
    static ProgramContext* const context = new ProgramContext(system_ports());
    return *context;
}

KeyboardSideParts& process_keyboard_side_parts() { return process_context(); }

// The keyboard side's parts are the program context's, whichever side makes
// the context first.
const bool keyboard_side_parts_in_context = [] {
    set_program_keyboard_side_parts_maker(&process_keyboard_side_parts);
    return true;
}();

// What the keyboard side asks of the application.
constexpr KeyboardSideLinks APPLICATION_LINKS{&debug_log, &start_file_logger_once, &announce};

}  // namespace

ProgramContext::ProgramContext(const Ports& ports_in_use) : KeyboardSideParts(ports_in_use, APPLICATION_LINKS) {}

ProgramContext& program_context() {
    ProgramContext* context = current_context.load(std::memory_order_acquire);
    return context != nullptr ? *context : process_context();
}

ScopedProgramContext::ScopedProgramContext(const Ports& ports_in_use)
    : context_(ports_in_use), previous_(current_context.exchange(&context_, std::memory_order_acq_rel)) {
    make_keyboard_side_parts_current(&context_);
}

ScopedProgramContext::~ScopedProgramContext() {
    make_keyboard_side_parts_current(previous_);
    current_context.store(previous_, std::memory_order_release);
}

}  // namespace quillon
