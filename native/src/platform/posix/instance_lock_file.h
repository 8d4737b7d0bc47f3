// The single-instance mark off Windows: a lock file held with flock. The
// lock goes with the process however it ends; the file itself stays.
#pragma once

#include <string>

#include "platform/single_instance.h"

namespace quillon {

class InstanceLockFile final : public SingleInstancePort {
public:
    // The restart mark is a second lock file beside it, `path` + ".restarting".
    explicit InstanceLockFile(std::string path);
    ~InstanceLockFile() override;
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    InstanceClaim claim() override;
    bool restart_marked() override;
    bool mark_restarting() override;
    void clear_restart_mark() override;

    // Why the last claim failed, naming the file and with the system's
    // error ("cannot open PATH: Permission denied").
    const std::string& failure() const;

private:
    std::string path_;
    std::string mark_path_;
    std::string failure_;
    int held_ = -1;
    int mark_ = -1;
};

// $XDG_RUNTIME_DIR/quillon.lock, or /tmp/quillon-UID.lock without it.
std::string default_instance_lock_path();

}  // namespace quillon
