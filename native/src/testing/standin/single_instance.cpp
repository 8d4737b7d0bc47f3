/*
 * Each process view records itself as the machine's instance holder or restart marker, under the
 * machine's mutex, and compares those owner pointers with itself. So only the owner clears a mark,
 * and end_process frees both marks and then wakes claim_within waiters.
 */
#include "testing/standin/single_instance.h"

namespace quillon {

bool StandinInstanceMachine::instance_held() const {
    std::lock_guard hold(mutex_);
    return holder_ != nullptr;
}

bool StandinInstanceMachine::restart_marked() const {
    std::lock_guard hold(mutex_);
    return restart_marker_ != nullptr;
}

void StandinInstanceMachine::fail_claims(bool fail) {
    std::lock_guard hold(mutex_);
    failing_ = fail;
}

// The caller holds the machine mutex. A repeated claim by the holder answers first again, and
// failing claims win over every other case.
InstanceClaim StandinSingleInstance::claim_locked() {
    if (machine_.failing_) return InstanceClaim::failed;
    if (machine_.holder_ == nullptr || machine_.holder_ == this) {
        machine_.holder_ = this;
        return InstanceClaim::first;
    }
    return InstanceClaim::another_runs;
}

InstanceClaim StandinSingleInstance::claim() {
    std::lock_guard hold(machine_.mutex_);
    return claim_locked();
}

InstanceClaim StandinSingleInstance::claim_within(std::chrono::milliseconds bound) {
    std::unique_lock hold(machine_.mutex_);
    // Waits up to `bound` for the mark to come free or claims to fail; on timeout the claim still
    // runs and answers another_runs.
    machine_.changed_.wait_for(hold, bound, [&] { return machine_.holder_ == nullptr || machine_.failing_; });
    return claim_locked();
}

bool StandinSingleInstance::restart_marked() {
    std::lock_guard hold(machine_.mutex_);
    return machine_.restart_marker_ != nullptr;
}

bool StandinSingleInstance::mark_restarting() {
    std::lock_guard hold(machine_.mutex_);
    if (machine_.failing_) return false;
    machine_.restart_marker_ = this;
    return true;
}

void StandinSingleInstance::clear_restart_mark() {
    std::lock_guard hold(machine_.mutex_);
    if (machine_.restart_marker_ == this) machine_.restart_marker_ = nullptr;
}

void StandinSingleInstance::end_process() {
    {
        std::lock_guard hold(machine_.mutex_);
        if (machine_.holder_ == this) machine_.holder_ = nullptr;
        if (machine_.restart_marker_ == this) machine_.restart_marker_ = nullptr;
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    machine_.changed_.notify_all();
}

}  // namespace quillon
