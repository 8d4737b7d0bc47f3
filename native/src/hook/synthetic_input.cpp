/*
 * Builds the records of each output and sends them through the input port, with every record
 * tagged with INJECTED_TAG. Every send goes through send_counted. Before the port is called, it
 * stamps LAST_SEND_MS, adds the record count to INJECTED_IN_FLIGHT and sets SENDING_INPUT.
 * Afterwards it clears the flag and takes back whatever the port did not insert. send_output fills
 * a batch kept per thread and sends it whole; reinject_key sends a single record.
 */
#include "hook/synthetic_input.h"

#include <array>

#include "platform/input_codes.h"
#include "hook/keyboard_side_parts.h"
#include "text/utf.h"

namespace quillon {

namespace {

// Each key goes as a down record followed by its up record, which is the same apart from key_up.
void append_pair(std::vector<KeyInputRecord>& batch, std::uint16_t vk, std::uint16_t scan, std::uint32_t flags) {
    batch.push_back({vk, scan, flags, 0, INJECTED_TAG});
    batch.push_back({vk, scan, flags | input_flag::key_up, 0, INJECTED_TAG});
}

// A UTF-16 unit travels in the scan field, with vk 0 and the unicode flag.
void append_unit(std::vector<KeyInputRecord>& batch, char16_t unit) {
    append_pair(batch, 0, unit, input_flag::unicode);
}

// Sends with the counters kept: raised before the call, so that own records
// seen during it are already counted, and taken back for what was refused.
std::uint32_t send_counted(std::span<const KeyInputRecord> records) {
    KeyboardSideParts& side = keyboard_side_parts();
    side.last_send_ms.store(now_ms(side));
    side.injected_in_flight.fetch_add(records.size());
    side.sending_input.exchange(true);
    std::uint32_t inserted = 0;
    try {
        inserted = side.ports.input->send_input(records);
    } catch (...) {
        // A send left marked in progress would let every later key pass
        // unseen; what it may have inserted is not known, so none counts.
        side.sending_input.exchange(false);
        take_back_injected(records.size());
        throw;
    }
    side.sending_input.exchange(false);
    // If ten records are sent and seven inserted, three are taken back off the in-flight count.
    if (inserted < records.size()) take_back_injected(records.size() - inserted);
    return inserted;
}

}  // namespace

void build_output_batch(std::vector<KeyInputRecord>& batch, std::uint64_t backspaces, std::string_view text,
                        std::uint16_t resend_key, std::uint16_t vk, bool browser) {
    batch.clear();
    // Two records per backspace and per UTF-16 unit, plus six for the pre-character, its extra
    // backspace and the resent key; for example, 2 backspaces and "ab" reserve 14.
    batch.reserve((backspaces + utf16_length(text)) * 2 + 6);
    if (backspaces > 0 && browser) {
        append_unit(batch, BROWSER_PRE_CHARACTER);
        // The added backspace erases the pre-character itself.
        ++backspaces;
    }
    const auto back_scan = static_cast<std::uint16_t>(keyboard_side_ports().key_state->scan_code_of(vk::back));
    for (std::uint64_t i = 0; i < backspaces; ++i) append_pair(batch, vk::back, back_scan, 0);
    for (std::size_t pos = 0; pos < text.size();) {
        std::array<char16_t, 2> units{};
        const std::size_t length = encode_utf16(next_utf8(text, pos), units);
        for (std::size_t i = 0; i < length; ++i) append_unit(batch, units[i]);
    }
    // Any other value of resend_key adds nothing.
    if (resend_key == 1) {
        append_pair(batch, vk, static_cast<std::uint16_t>(keyboard_side_ports().key_state->scan_code_of(vk)), 0);
    }
}

SendResult send_output(std::uint64_t backspaces, std::string_view text, std::uint16_t resend_key, std::uint16_t vk,
                       bool browser) {
    // Only the hook thread sends; the batch keeps its room between sends.
    thread_local std::vector<KeyInputRecord> batch;
    build_output_batch(batch, backspaces, text, resend_key, vk, browser);
    SendResult result;
    result.records = static_cast<std::uint32_t>(batch.size());
    if (batch.empty()) return result;
    result.inserted = send_counted(batch);
    return result;
}

bool reinject_key(const KeyHookEvent& event, bool up) {
    KeyInputRecord record;
    record.vk = static_cast<std::uint16_t>(event.vk_code);
    record.scan = static_cast<std::uint16_t>(event.scan_code);
    record.flags =
        ((event.flags & key_flag::extended) ? input_flag::extended_key : 0u) | (up ? input_flag::key_up : 0u);
    record.extra_info = INJECTED_TAG;
    return send_counted(std::span<const KeyInputRecord>(&record, 1)) == 1;
}

void take_back_injected(std::uint64_t count) {
    std::atomic<std::uint64_t>& in_flight = keyboard_side_parts().injected_in_flight;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Decrements one step at a time with compare-exchange and stops at 0, so decrements racing
        // with others never wrap the counter below zero.
        std::uint64_t current = in_flight.load();
        do {
            if (current == 0) return;
        } while (!in_flight.compare_exchange_weak(current, current - 1));
    }
}

}  // namespace quillon
