// Stand-in clock that only moves when a test moves it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace quillon {

class ManualClock final : public Clock {
public:
    // Starts at an arbitrary non-zero instant, so that code measuring from its
    // first reading does not depend on the origin being 0.
    explicit ManualClock(std::uint64_t start_ns = 1'000'000'000'000) : now_ns_(start_ns) {}

    std::uint64_t monotonic_ns() const override { return now_ns_.load(); }

    void set_ns(std::uint64_t ns) { now_ns_.store(ns); }
    void advance_ns(std::uint64_t ns) { now_ns_.fetch_add(ns); }
    void advance_ms(std::uint64_t ms) { advance_ns(ms * 1'000'000); }

private:
    std::atomic<std::uint64_t> now_ns_;
};

}  // namespace quillon
