// Port: the machine-wide mark that one instance of the program runs
// (CreateMutexW with the name "Global\Quillon_SingleInstance_Mutex" on
// Windows, a lock file held with flock elsewhere), and the second mark that a
// running instance sets just before it restarts into an elevated copy, so that
// the copy waits for it instead of giving up.
#pragma once

#include <chrono>
#include <cstdint>

namespace quillon {

enum class InstanceClaim : std::uint8_t {
    first,         // this process holds the mark until it ends
    another_runs,  // another process holds it
    failed,        // the mark could not be made at all
};

class SingleInstancePort {
public:
    virtual ~SingleInstancePort() = default;

    // Makes the mark, or finds it made by another process. A process that
    // holds it never lets it go: it goes with the process.
    virtual InstanceClaim claim() = 0;

    // Claims again and again until the holder is gone or `bound` has passed.
    // Unless a mark can signal its end, it is looked at again every
    // CLAIM_RETRY: the holder gives no signal when it ends, only its mark goes.
    virtual InstanceClaim claim_within(std::chrono::milliseconds bound);

    // Whether the process holding the mark is restarting into a new copy.
    virtual bool restart_marked() = 0;

    // Set by the holder just before it starts its elevated copy, for as long
    // as it lives; cleared again when that start failed. False when the mark
    // could not be made.
    virtual bool mark_restarting() = 0;
    virtual void clear_restart_mark() = 0;
};

// The wait of a copy that finds the instance restarting.
inline constexpr std::chrono::milliseconds RESTART_HANDOVER_WAIT{10'000};
// How often a waiting claim looks again for a mark that gives no signal.
inline constexpr std::chrono::milliseconds CLAIM_RETRY{50};

}  // namespace quillon
