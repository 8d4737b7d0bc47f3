// Stand-in single-instance marks: the named objects of one stand-in machine,
// shared by the stand-in processes that a test starts on it. A process's
// marks go when the test ends that process. Claims fail on request.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/single_instance.h"

namespace quillon {

class StandinInstanceMachine {
public:
    bool instance_held() const;
    bool restart_marked() const;
    // Every later claim fails (as CreateMutexW returning no handle) until healed.
    void fail_claims(bool fail);

private:
    friend class StandinSingleInstance;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    const void* holder_ = nullptr;
    const void* restart_marker_ = nullptr;
    bool failing_ = false;
};

// One process's view of the machine.
class StandinSingleInstance final : public SingleInstancePort {
public:
    explicit StandinSingleInstance(StandinInstanceMachine& machine) : machine_(machine) {}
    ~StandinSingleInstance() override { end_process(); }
    StandinSingleInstance(const StandinSingleInstance&) = delete;
    StandinSingleInstance& operator=(const StandinSingleInstance&) = delete;

    InstanceClaim claim() override;
    InstanceClaim claim_within(std::chrono::milliseconds bound) override;
    bool restart_marked() override;
    bool mark_restarting() override;
    void clear_restart_mark() override;

    // The process is gone: its marks with it.
    void end_process();

private:
    InstanceClaim claim_locked();

    StandinInstanceMachine& machine_;
};

}  // namespace quillon
