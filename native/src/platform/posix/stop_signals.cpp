/*
 * Turns stop signals and the end of standard input into callbacks, each watched by a detached
 * thread that stays for the rest of the process.
 */
#include "platform/posix/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace quillon {

namespace {

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal);
    return set;
}

}  // namespace

void watch_stop_signals(std::function<void(int)> stop) {
    const sigset_t set = stop_set();
    // Blocked so that only sigwait takes them; threads started afterwards inherit this mask, the
    // signal thread included.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, stop = std::move(stop)] {
        for (;;) {
            int received = 0;
            // A failed wait simply waits again.
            if (sigwait(&set, &received) == 0) stop(received);
        }
    }).detach();
}

bool standard_input_is_a_stream() {
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) != 0) return false;
    return S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode);
}

void watch_standard_input_end(std::function<void()> ended) {
    std::thread([ended = std::move(ended)] {
        char ignored[512];
        for (;;) {
            const ssize_t got = read(STDIN_FILENO, ignored, sizeof ignored);
            // Data is thrown away and an interrupted read retried; zero, the end of input, or any
            // other error ends the watch.
            if (got > 0 || (got < 0 && errno == EINTR)) continue;
            break;
        }
        ended();
    }).detach();
}

}  // namespace quillon
