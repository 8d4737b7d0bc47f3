// The stand-ins note what they are given (calls, events, synthetic input)
// so that a test can read it back. quillon on Linux runs on them for as long
// as its user likes, so a note kept for every key and every toggle would
// grow without end: each record keeps only its newest entries. Once it holds
// STANDIN_RECORD_LIMIT of them, the oldest half goes before the next one
// comes, which keeps the cost of a note constant on average. A test reads
// everything it caused as long as that stays under the limit.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillon {

inline constexpr std::size_t STANDIN_RECORD_LIMIT = 4096;

template <typename Entry>
void keep_recent(std::vector<Entry>& record, std::type_identity_t<Entry> entry) {
    if (record.size() >= STANDIN_RECORD_LIMIT) {
        record.erase(record.begin(), std::next(record.begin(), static_cast<std::ptrdiff_t>(STANDIN_RECORD_LIMIT / 2)));
    }
    record.push_back(std::move(entry));
}

}  // namespace quillon
