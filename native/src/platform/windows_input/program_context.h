// Stand-in until the program context lands: the commands' AppState beside the keyboard context.
#pragma once
#include "platform/windows_input/keyboard_context.h"
#include "settings/app_state.h"
namespace quillon {
struct ProgramContextShim {
    AppState app_state;
};
using ScopedProgramContext = ScopedKeyboardContext;
inline ProgramContextShim& program_context() {
    static ProgramContextShim context;
    return context;
}
}  // namespace quillon
