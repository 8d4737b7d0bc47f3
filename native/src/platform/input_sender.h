// Port: sending one batch of synthetic keyboard records (SendInput).
#pragma once

#include <cstdint>
#include <span>

namespace quillon {

// One keyboard record of a batch, field for field the system's KEYBDINPUT.
struct KeyInputRecord {
    std::uint16_t vk = 0;
    std::uint16_t scan = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uint64_t extra_info = 0;

    bool operator==(const KeyInputRecord&) const = default;
};

class InputPort {
public:
    virtual ~InputPort() = default;
    // Inserts the records into the input stream in order, as one uninterrupted
    // batch; returns how many were inserted (fewer when input is blocked).
    virtual std::uint32_t send_input(std::span<const KeyInputRecord> records) = 0;
};

}  // namespace quillon
