// Port: the Windows clipboard as the clipboard-text functions use it.
// OpenClipboard with no owner window, CloseClipboard, GetClipboardData and
// SetClipboardData with CF_UNICODETEXT, EmptyClipboard, and the movable global
// memory blocks that carry the text (GlobalAlloc with GMEM_MOVEABLE, GlobalSize,
// GlobalLock, GlobalUnlock, GlobalFree).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillon {

// A global memory block (an HGLOBAL); 0 is no block.
using ClipboardBlock = std::uintptr_t;

class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;

    // Opens the clipboard for this program; no other program can change it
    // until it is closed.
    virtual bool open() = 0;
    virtual bool close() = 0;
    // The clipboard's Unicode text block (its terminating zero unit included);
    // 0 when it holds no Unicode text. The block stays the clipboard's.
    virtual ClipboardBlock unicode_text() = 0;
    // Removes everything from the clipboard and takes it over.
    virtual bool empty() = 0;
    // Makes `block` the clipboard's Unicode text. On success the clipboard owns
    // the block; on failure it is still the caller's to free.
    virtual bool set_unicode_text(ClipboardBlock block) = 0;

    virtual ClipboardBlock allocate_block(std::size_t bytes) = 0;
    // The block's size in bytes; it may be larger than was asked for. 0 on failure.
    virtual std::size_t block_size(ClipboardBlock block) = 0;
    // The block's memory, for as long as it stays locked; nullptr on failure.
    virtual void* lock_block(ClipboardBlock block) = 0;
    virtual void unlock_block(ClipboardBlock block) = 0;
    virtual void free_block(ClipboardBlock block) = 0;
};

// The machine's clipboard: the Win32 one on Windows. Elsewhere, where the
// program never runs, a stand-in clipboard of its own that starts empty.
ClipboardPort& system_clipboard();

}  // namespace quillon
