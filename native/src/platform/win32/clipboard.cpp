/*
 * Maps ClipboardPort onto the Win32 clipboard and global-memory calls, with each ClipboardBlock
 * being an HGLOBAL under another type. system_clipboard hands out one static instance for the
 * whole process.
 */
#include <windows.h>

#include "platform/clipboard.h"

namespace quillon {

namespace {

// The reverse of the casts below: a block is only ever an HGLOBAL that came from this class or
// from GetClipboardData.
HGLOBAL to_hglobal(ClipboardBlock block) { return reinterpret_cast<HGLOBAL>(block); }

class Win32Clipboard final : public ClipboardPort {
public:
    // A null owner ties the open clipboard to the calling task rather than to a window.
    bool open() override { return OpenClipboard(nullptr) != FALSE; }

    bool close() override { return CloseClipboard() != FALSE; }

    ClipboardBlock unicode_text() override {
        return reinterpret_cast<ClipboardBlock>(GetClipboardData(CF_UNICODETEXT));
    }

    bool empty() override { return EmptyClipboard() != FALSE; }

    bool set_unicode_text(ClipboardBlock block) override {
        // Once SetClipboardData succeeds, the system owns the block and the caller must not free
        // it.
        return SetClipboardData(CF_UNICODETEXT, to_hglobal(block)) != nullptr;
    }

    ClipboardBlock allocate_block(std::size_t bytes) override {
        // The memory is moveable, so lock_block must be called to reach its bytes.
        return reinterpret_cast<ClipboardBlock>(GlobalAlloc(GMEM_MOVEABLE, bytes));
    }

    std::size_t block_size(ClipboardBlock block) override { return GlobalSize(to_hglobal(block)); }

    void* lock_block(ClipboardBlock block) override { return GlobalLock(to_hglobal(block)); }

    void unlock_block(ClipboardBlock block) override { GlobalUnlock(to_hglobal(block)); }

    void free_block(ClipboardBlock block) override { GlobalFree(to_hglobal(block)); }
};

}  // namespace

ClipboardPort& system_clipboard() {
    static Win32Clipboard clipboard;
    return clipboard;
}

}  // namespace quillon
