// The figure the benchmarks of typing report: the time of one key. Apart
// from the syllables' keys, which typing_keys uses without Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace quillon {

// The time each of the `keys` keys took.
inline void report_per_key(benchmark::State& state, std::int64_t keys) {
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace quillon
