// Stand-in clipboard: the clipboard and its global memory blocks held in memory,
// with the Windows rules that the text functions meet (one opener at a time, data
// only while open, a block handed over belongs to the clipboard), any call failing
// on request, and a record of every call so that a test can check their order
// and that nothing is left open, locked or unfreed. For one thread at a time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"

namespace quillon {

enum class ClipboardCall : std::uint8_t {
    Open,
    Close,
    GetUnicodeText,
    Empty,
    SetUnicodeText,
    Allocate,
    BlockSize,
    Lock,
    Unlock,
    Free,
};

const char* clipboard_call_name(ClipboardCall call);

class StandinClipboard final : public ClipboardPort {
public:
    // --- what a test arranges ---
    // Unicode text as another program leaves it: the units and a zero unit. The
    // units may hold a zero of their own.
    void hold_text(std::u16string_view units);
    void hold_utf8_text(std::string_view text);
    // A block whose memory holds `memory` but whose size reports only
    // `reported_bytes` of it, as a careless program may leave it.
    void hold_block(std::u16string_view memory, std::size_t reported_bytes);
    // No Unicode text at all (a picture only, or nothing).
    void hold_no_text();
    // Every later call of this kind fails, until `heal` (unlock and free have no
    // answer to fail with: they are only recorded).
    void fail(ClipboardCall call);
    void heal();

    // --- what a test checks ---
    // The Unicode text units up to the first zero unit or the block's end;
    // none when the clipboard holds no Unicode text.
    std::optional<std::u16string> held_text() const;
    bool is_open() const { return open_; }
    // The newest STANDIN_RECORD_LIMIT at most.
    const std::vector<ClipboardCall>& calls() const { return calls_; }
    void forget_calls() { calls_.clear(); }
    // Blocks that a program allocated and neither freed nor handed over.
    std::size_t unowned_blocks() const;
    std::size_t locked_blocks() const;
    // Frees of blocks that were unknown, already freed or the clipboard's.
    std::size_t bad_frees() const { return bad_frees_; }

    // --- ClipboardPort ---
    bool open() override;
    bool close() override;
    ClipboardBlock unicode_text() override;
    bool empty() override;
    bool set_unicode_text(ClipboardBlock block) override;
    ClipboardBlock allocate_block(std::size_t bytes) override;
    std::size_t block_size(ClipboardBlock block) override;
    void* lock_block(ClipboardBlock block) override;
    void unlock_block(ClipboardBlock block) override;
    void free_block(ClipboardBlock block) override;

private:
    struct Block {
        std::vector<unsigned char> memory;
        std::size_t reported_bytes = 0;
        int locks = 0;
        bool clipboards = false;
    };

    // Records the call; true when the test asked it to fail.
    bool failing(ClipboardCall call);
    Block* find(ClipboardBlock handle);
    ClipboardBlock new_block(std::size_t memory_bytes, std::size_t reported_bytes, bool clipboards);
    void drop_held_text();
    void replace_held_text(ClipboardBlock handle);

    std::map<ClipboardBlock, Block> blocks_;
    ClipboardBlock next_handle_ = 0x1000;
    ClipboardBlock held_ = 0;
    bool open_ = false;
    std::vector<ClipboardCall> calls_;
    std::vector<ClipboardCall> failures_;
    std::size_t bad_frees_ = 0;
};

}  // namespace quillon
