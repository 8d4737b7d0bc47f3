// Clock port: the monotonic clock that now_ms measures from. The program uses
// system_clock(); tests put a ManualClock (testing/standin/manual_clock.h) in
// its place so that time-based rules can be scripted.
#pragma once

#include <cstdint>

namespace quillon {

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds on a clock that never goes back; the origin is arbitrary.
    virtual std::uint64_t monotonic_ns() const = 0;
};

// The process's own monotonic clock.
Clock& system_clock();

}  // namespace quillon
