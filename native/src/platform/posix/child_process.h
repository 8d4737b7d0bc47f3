// Starting other programs from quillon on Linux (the file dialogs, the
// clipboard tool, the browser): found on PATH, with every signal unblocked
// and default again in the child, whatever the program blocks for itself.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quillon {

struct ChildRun {
    bool started = false;
    std::string start_error;  // why it could not start (strerror), when it did not
    int exit_status = -1;     // -1 when a signal ended it
    std::string output;       // its standard output, when asked for
};

// Lets another thread end a program that run_child waits on: a dialog that
// waits for a person must not hold back the program's end. One run at a time.
class ChildEnding {
public:
    // Ends the program running now (SIGTERM to its whole process group, so
    // that helpers it started go too, rather than keep its output open), and
    // every later one as soon as it starts. From any thread.
    void end();
    bool ended() const;

    // For run_child: notes the process group of the child now running; false
    // when end() came first.
    bool watch(pid_t group);
    // For run_child: the child has ended and is not yet reaped, so its id
    // cannot have gone to another process; from now on it is not signalled.
    void unwatch();

private:
    mutable std::mutex mutex_;
    pid_t group_ = -1;
    bool ended_ = false;
};

// Runs the program to its end with `input` on its standard input (the
// program that calls it ignores SIGPIPE, so that a child that stops reading
// early cannot end it). Its
// standard output is read when `read_output` (otherwise it goes, with its
// standard error, to /dev/null, so that a program that leaves a helper
// running behind it, as xclip does, is not waited for). With `ending` the
// program runs in a process group of its own, which `ending` may end.
ChildRun run_child(const std::vector<std::string>& argv, std::string_view input, bool read_output,
                   ChildEnding* ending = nullptr);

// Starts the program in a process group of its own with standard input and
// output on /dev/null and standard error appended to `error_file` (or
// /dev/null when empty). Answers its process id, or -1 with `start_error` set.
pid_t start_child(const std::vector<std::string>& argv, const std::string& error_file, std::string& start_error);

}  // namespace quillon
