/*
 * Retries a claim for as long as another process holds the mark, up to a deadline.
 */
#include "platform/single_instance.h"

#include <thread>

namespace quillon {

InstanceClaim SingleInstancePort::claim_within(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const InstanceClaim claimed = claim();
        // The deadline is checked after each claim, so a bound of zero still claims once.
        if (claimed != InstanceClaim::another_runs || std::chrono::steady_clock::now() >= deadline) return claimed;
        std::this_thread::sleep_for(CLAIM_RETRY);
    }
}

}  // namespace quillon
