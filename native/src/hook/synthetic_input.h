// Everything the input method types goes out here, as synthetic keyboard
// records tagged with INJECTED_TAG, by which the hook recognises its own input
// when it comes back. Each send is counted in the in-flight accounting
// (LAST_SEND_MS, INJECTED_IN_FLIGHT, SENDING_INPUT) of the keyboard side's parts.
// Called on the hook thread with HOOK_STATE released.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/hooks.h"
#include "platform/input_sender.h"

namespace quillon {

// The marker in the extra information of every record the input method sends.
inline constexpr std::uint64_t INJECTED_TAG = 0x5155494C4C4F4E31;  // "QUILLON1"

// The narrow no-break space typed before backspaces in a browser, whose own
// autocompletion would otherwise swallow the first backspace.
inline constexpr char16_t BROWSER_PRE_CHARACTER = 0x202F;

// What one send did: records built, and how many the system inserted.
struct SendResult {
    std::uint32_t records = 0;
    std::uint32_t inserted = 0;

    bool nothing_sent() const { return records == 0; }
    bool nothing_inserted() const { return records > 0 && inserted == 0; }
    bool partly_inserted() const { return inserted > 0 && inserted < records; }
};

// The records of one output action, in order: the browser's pre-character
// (only with backspaces), the backspaces (one more after a pre-character), one
// pair per UTF-16 unit of the text, and the key sent again when `resend_key`
// is exactly 1. `batch` is emptied first; its storage is reused.
void build_output_batch(std::vector<KeyInputRecord>& batch, std::uint64_t backspaces, std::string_view text,
                        std::uint16_t resend_key, std::uint16_t vk, bool browser);

// Types an output action as one batch. An empty batch sends nothing and
// changes no counter; records the system did not insert are taken off the
// in-flight count.
SendResult send_output(std::uint64_t backspaces, std::string_view text, std::uint16_t resend_key, std::uint16_t vk,
                       bool browser);

// Injects one held-back key event again (its extended flag kept); true when
// the system inserted it.
bool reinject_key(const KeyHookEvent& event, bool up);

// Lowers INJECTED_IN_FLIGHT by `count`, never below 0.
void take_back_injected(std::uint64_t count);

}  // namespace quillon
