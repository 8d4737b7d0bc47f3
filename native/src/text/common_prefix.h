// The length two texts begin with alike. Inline: the keyboard side and the
// engine both ask it on every key.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillon {

// How many bytes `a` and `b` begin with alike, compared eight at a time.
inline std::size_t common_prefix_length(std::string_view a, std::string_view b) {
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t from_a;
        std::uint64_t from_b;
        std::memcpy(&from_a, a.data() + at, 8);
        std::memcpy(&from_b, b.data() + at, 8);
        if (from_a != from_b) break;
    }
    while (at < size && a[at] == b[at]) ++at;
    return at;
}

}  // namespace quillon
