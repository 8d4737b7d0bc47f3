/*
 * Starts other programs with posix_spawnp, and either runs them to their end or leaves them
 * running. run_child builds a pipe for standard input, and one for standard output when asked,
 * adds the shared spawn attributes and file actions, then lets exchange feed and drain both pipes
 * together before the child is reaped. With a ChildEnding the child leads its own process group,
 * which end() may signal from another thread; waitid waits without reaping so the id cannot be
 * reused before unwatch. start_child only spawns, sending standard error to a file, and never
 * reaps.
 */
#include "platform/posix/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace quillon {

namespace {

// The spawn attributes every child gets: no signal blocked, every one default.
class SpawnAttributes {
public:
    // An empty mask and every signal set back to default keep the child from inheriting what
    // quillon blocks or ignores (such as SIGPIPE) through exec. A group of 0 with
    // POSIX_SPAWN_SETPGROUP makes the child lead a new group whose id is its pid, which kill(-pid)
    // relies on.
    explicit SpawnAttributes(bool own_group) {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (own_group) flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        // The group is applied only when the flag is set, so setting 0 for every child changes
        // nothing when own_group is false.
        posix_spawnattr_setpgroup(&attributes_, 0);
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }
    // Last of the actions: a child gets its three standard streams and
    // nothing else. Descriptors that libraries open without close-on-exec
    // (the page host's listening socket among them) would otherwise live on
    // in a helper that outlives the program, as xclip's does, and keep the
    // page port taken after quillon has ended.
    void keep_standard_streams_only() { posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1); }

private:
    posix_spawn_file_actions_t actions_;
};

// The pointers borrow `argv`'s strings, so `argv` must outlive the spawn; the trailing nullptr
// ends the list as exec requires.
std::vector<char*> argv_of(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Waits until the child has ended, leaving it to be reaped.
void wait_for_end(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie, so its pid and group id stay reserved until wait_for
    // reaps it; only EINTR retries, any other error ends the wait.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
}

// Reaps the child; the answer is -1 both when waitpid fails and when the child did not exit
// normally, for example when end() killed it with SIGTERM.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the input and reads the output at once, so that neither pipe fills
// up while the child waits on the other.
std::string exchange(int to_child, int from_child, std::string_view input) {
    std::string output;
    // With nothing to write, the child sees end of input at once instead of a pipe left open.
    if (input.empty() && to_child >= 0) {
        close(to_child);
        to_child = -1;
    }
    while (to_child >= 0 || from_child >= 0) {
        pollfd watched[2];
        nfds_t count = 0;
        if (to_child >= 0) watched[count++] = pollfd{to_child, POLLOUT, 0};
        if (from_child >= 0) watched[count++] = pollfd{from_child, POLLIN, 0};
        if (poll(watched, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // A closed peer shows as POLLHUP or POLLERR, which still reaches the write or read
            // below, and its failure or end of file closes that descriptor.
            if (watched[i].revents == 0) continue;
            if (watched[i].fd == to_child) {
                const ssize_t written = write(to_child, input.data(), input.size());
                if (written > 0) input.remove_prefix(static_cast<std::size_t>(written));
                // A failed write, such as EPIPE when the child stops reading, gives up the rest of
                // the input.
                if (written < 0 || input.empty()) {
                    close(to_child);
                    to_child = -1;
                }
            } else {
                char chunk[4096];
                const ssize_t got = read(from_child, chunk, sizeof chunk);
                if (got > 0) {
                    output.append(chunk, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    close(from_child);
                    from_child = -1;
                }
            }
        }
    }
    return output;
}

}  // namespace

// ended_ is set under the lock, so a run that spawns after this sees it in watch and kills its own
// group; the negative id reaches the whole group.
void ChildEnding::end() {
    std::lock_guard hold(mutex_);
    ended_ = true;
    if (group_ > 0) kill(-group_, SIGTERM);
}

bool ChildEnding::ended() const {
    std::lock_guard hold(mutex_);
    return ended_;
}

bool ChildEnding::watch(pid_t group) {
    std::lock_guard hold(mutex_);
    if (ended_) return false;
    group_ = group;
    return true;
}

void ChildEnding::unwatch() {
    std::lock_guard hold(mutex_);
    group_ = -1;
}

ChildRun run_child(const std::vector<std::string>& argv, std::string_view input, bool read_output,
                   ChildEnding* ending) {
    ChildRun run;
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    // Both pipes are close-on-exec; the child gets its ends only through the dup2 actions, whose
    // copies on 0 and 1 do not keep the flag.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || (read_output && pipe2(out_pipe, O_CLOEXEC) != 0)) {
        run.start_error = std::strerror(errno);
        for (int fd : {in_pipe[0], in_pipe[1]}) {
            if (fd >= 0) close(fd);
        }
        return run;
    }
    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), in_pipe[0], STDIN_FILENO);
    if (read_output) {
        posix_spawn_file_actions_adddup2(actions.get(), out_pipe[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Only a run with an `ending` gets a process group of its own.
    SpawnAttributes attributes(ending != nullptr);
    pid_t pid = 0;
    std::vector<char*> args = argv_of(argv);
    actions.keep_standard_streams_only();
    const int spawned = posix_spawnp(&pid, args[0], actions.get(), attributes.get(), args.data(), environ);
    // When end() came first, the new child is killed at once but is still read from and reaped
    // below.
    if (spawned == 0 && ending != nullptr && !ending->watch(pid)) kill(-pid, SIGTERM);
    // Closing the parent's copies of the child's ends lets exchange see end of file once the child
    // closes its own.
    close(in_pipe[0]);
    if (read_output) close(out_pipe[1]);
    if (spawned != 0) {
        close(in_pipe[1]);
        if (read_output) close(out_pipe[0]);
        run.start_error = std::strerror(spawned);
        return run;
    }
    run.started = true;
    run.output = exchange(in_pipe[1], read_output ? out_pipe[0] : -1, input);
    if (ending != nullptr) {
        // unwatch comes after the child has ended but before it is reaped, so end() can never
        // signal a group id that another process has taken.
        wait_for_end(pid);
        ending->unwatch();
    }
    run.exit_status = wait_for(pid);
    return run;
}

// O_APPEND keeps what earlier runs wrote to the error file; the child returned here is not waited
// for.
pid_t start_child(const std::vector<std::string>& argv, const std::string& error_file, std::string& start_error) {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO,
                                     error_file.empty() ? "/dev/null" : error_file.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    SpawnAttributes attributes(true);
    pid_t pid = 0;
    std::vector<char*> args = argv_of(argv);
    actions.keep_standard_streams_only();
    const int spawned = posix_spawnp(&pid, args[0], actions.get(), attributes.get(), args.data(), environ);
    if (spawned != 0) {
        start_error = std::strerror(spawned);
        return -1;
    }
    return pid;
}

}  // namespace quillon
