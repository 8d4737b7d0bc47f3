#include "app/program_context.h"

#include "app/ui_tasks.h"

namespace quillon {

namespace {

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

// The keyboard side keeps which context is current: its parts are always a
// program context's, the process's own or a scoped one.
ProgramContext& program_context() { return static_cast<ProgramContext&>(keyboard_side_parts()); }

ScopedProgramContext::ScopedProgramContext(const Ports& ports_in_use)
    : context_(ports_in_use), previous_(make_keyboard_side_parts_current(&context_)) {}

ScopedProgramContext::~ScopedProgramContext() { make_keyboard_side_parts_current(previous_); }

}  // namespace quillon
