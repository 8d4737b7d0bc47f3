/*
 * Gives up when a needed thread cannot start: prints the reason and exits with code 101.
 */
#include "hook/thread_start.h"

#include <cstdio>
#include <cstdlib>

namespace quillon {

void stop_on_thread_start_failure(const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", error.what());
    std::exit(101);
}

}  // namespace quillon
