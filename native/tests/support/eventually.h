// Waiting on a condition that another thread makes true, with a generous
// bound, so that a test never depends on how fast that thread runs.
#pragma once

#include <chrono>
#include <thread>

namespace quillon::testing {

// Waits for the condition, checking it again and again for at most `bound`.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace quillon::testing
