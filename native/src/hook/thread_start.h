// The one way the program gives up when the system cannot start a thread it
// depends on (the hook thread, the log writer): it cannot work without one.
#pragma once

#include <system_error>

namespace quillon {

// Prints "failed to spawn thread: " and the reason to standard error and ends
// the process with code 101.
[[noreturn]] void stop_on_thread_start_failure(const std::system_error& error);

}  // namespace quillon
