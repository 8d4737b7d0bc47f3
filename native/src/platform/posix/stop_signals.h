// The requests to end that a POSIX program gets from outside: SIGTERM (a
// service manager, kill), SIGINT (Ctrl+C where the terminal sends it) and
// SIGHUP (the terminal went away). They are blocked in every thread and
// taken by one thread of their own, so that the program ends the way it
// chooses rather than in the middle of whatever a thread was doing.
#pragma once

#include <functional>

namespace quillon {

// Call before any other thread starts (threads inherit the blocked set).
// `stop` runs on the signals' thread, once per signal received.
void watch_stop_signals(std::function<void(int signal)> stop);

// Whether standard input is a pipe or a socket, whose end (the other side
// closed it) can mean "stop". /dev/null or a file ends at once, and a
// terminal is the typing pad's.
bool standard_input_is_a_stream();

// Calls `ended` on a thread of its own once standard input has reached its end.
void watch_standard_input_end(std::function<void()> ended);

}  // namespace quillon
