/*
 * Holds two flock locks, each kept by an open descriptor in held_ or mark_ (-1 while not held):
 * claim takes the main file exclusively, mark_restarting takes the restart file exclusively, and
 * restart_marked probes the restart file with a shared lock that is refused only while another
 * descriptor holds it exclusively. Closing a descriptor drops its lock, which release and the
 * destructor rely on.
 */
#include "platform/posix/instance_lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quillon {

namespace {

enum class Locked { yes, taken, failed };

// Opens the file and takes its lock without waiting; `fd` keeps it on
// success. A failure leaves in `failure` what went wrong, with the system's words.
Locked lock_file(const std::string& path, int operation, int& fd, std::string& failure) {
    // O_CLOEXEC keeps the descriptor, and so the lock, out of programs this one executes; mode
    // 0600 leaves a newly made file to its owner.
    fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure = "cannot open " + path + ": " + std::strerror(errno);
        return Locked::failed;
    }
    if (::flock(fd, operation | LOCK_NB) == 0) return Locked::yes;
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // Reset so that the held_ or mark_ passed in still reads as not held after a refusal.
    fd = -1;
    if (error == EWOULDBLOCK) return Locked::taken;
    failure = "cannot lock " + path + ": " + std::strerror(error);
    return Locked::failed;
}

void release(int& fd) {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

}  // namespace

InstanceLockFile::InstanceLockFile(std::string path) : path_(std::move(path)), mark_path_(path_ + ".restarting") {}

InstanceLockFile::~InstanceLockFile() {
    release(mark_);
    release(held_);
}

InstanceClaim InstanceLockFile::claim() {
    if (held_ >= 0) return InstanceClaim::first;
    switch (lock_file(path_, LOCK_EX, held_, failure_)) {
        case Locked::yes: return InstanceClaim::first;
        case Locked::taken: return InstanceClaim::another_runs;
        case Locked::failed: break;
    }
    return InstanceClaim::failed;
}

bool InstanceLockFile::restart_marked() {
    // The process's own exclusive lock would refuse its shared probe too, since flock locks belong
    // to each open file, so holding the mark counts as marked.
    if (mark_ >= 0) return true;
    int probe = -1;
    std::string ignored;
    const Locked locked = lock_file(mark_path_, LOCK_SH, probe, ignored);
    release(probe);
    return locked == Locked::taken;
}

bool InstanceLockFile::mark_restarting() {
    if (mark_ >= 0) return true;
    std::string ignored;
    return lock_file(mark_path_, LOCK_EX, mark_, ignored) == Locked::yes;
}

void InstanceLockFile::clear_restart_mark() { release(mark_); }

const std::string& InstanceLockFile::failure() const { return failure_; }

std::string default_instance_lock_path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime folder is used; otherwise the user id keeps users apart, so uid
    // 1000 gives /tmp/quillon-1000.lock.
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/quillon.lock";
    return "/tmp/quillon-" + std::to_string(::getuid()) + ".lock";
}

}  // namespace quillon
