// The Win32 clipboard port against the machine's clipboard (Wine in CI). Every
// test that touches the machine's clipboard lives in this one test program, so
// that test programs run side by side never fight over it.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "clipboard_block.h"
#include "platform/clipboard.h"

namespace quillon {
namespace {

TEST(Win32Clipboard, HandsTextOverAndGivesItBack) {
    ClipboardPort& clipboard = system_clipboard();
    const std::u16string units = u"Tiếng Việt 😀";
    leave_block(clipboard, units + u'\0');

    ASSERT_TRUE(clipboard.open());
    const ClipboardBlock block = clipboard.unicode_text();
    ASSERT_NE(block, 0u);
    EXPECT_GE(clipboard.block_size(block), (units.size() + 1) * sizeof(char16_t));
    const void* memory = clipboard.lock_block(block);
    ASSERT_NE(memory, nullptr);
    std::u16string read(units.size(), u'\0');
    std::memcpy(read.data(), memory, units.size() * sizeof(char16_t));
    clipboard.unlock_block(block);
    EXPECT_TRUE(clipboard.close());
    EXPECT_EQ(read, units);
}

TEST(Win32Clipboard, EmptiedClipboardHoldsNoText) {
    ClipboardPort& clipboard = system_clipboard();
    leave_block(clipboard, std::u16string(u"x") + u'\0');
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.empty());
    EXPECT_EQ(clipboard.unicode_text(), 0u);
    EXPECT_TRUE(clipboard.close());
}

TEST(Win32Clipboard, NothingWithoutOpening) {
    ClipboardPort& clipboard = system_clipboard();
    EXPECT_FALSE(clipboard.close());
    EXPECT_FALSE(clipboard.empty());
}

TEST(Win32Clipboard, FreesABlockThatWasNeverHandedOver) {
    ClipboardPort& clipboard = system_clipboard();
    const ClipboardBlock block = clipboard.allocate_block(16);
    ASSERT_NE(block, 0u);
    EXPECT_GE(clipboard.block_size(block), 16u);
    clipboard.free_block(block);
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
