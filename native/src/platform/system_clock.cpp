#include "platform/clock.h"

#include <chrono>

namespace quillon {

namespace {

// The standard library's steady clock is the monotonic performance counter on
// Windows, so one implementation serves every build.
class SteadyClock final : public Clock {
public:
    std::uint64_t monotonic_ns() const override {
        const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    }
};

}  // namespace

Clock& system_clock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace quillon
