// Leaving text on a clipboard through the port alone, in a block of exactly
// the bytes given, the way another program might leave it there.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clipboard.h"

namespace quillon {

// `memory` becomes the clipboard's Unicode text as it stands: any zero unit,
// or none, is the caller's to include.
inline void leave_block(ClipboardPort& clipboard, const std::u16string& memory) {
    const std::size_t bytes = memory.size() * sizeof(char16_t);
    const ClipboardBlock block = clipboard.allocate_block(bytes);
    ASSERT_NE(block, 0u);
    void* data = clipboard.lock_block(block);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, memory.data(), bytes);
    clipboard.unlock_block(block);
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.empty());
    ASSERT_TRUE(clipboard.set_unicode_text(block));
    ASSERT_TRUE(clipboard.close());
}

}  // namespace quillon
