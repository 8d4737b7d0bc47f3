// The Win32 clipboard port against the machine's clipboard (Wine in CI). Every
// test that touches the machine's clipboard lives in this one test program, so
// that test programs run side by side never fight over it.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clipboard.h"

namespace quillon {
namespace {

// Puts `units` (zero unit included) on the clipboard through the port alone.
void put_units(ClipboardPort& clipboard, const std::u16string& units) {
    const std::size_t bytes = units.size() * sizeof(char16_t);
    const ClipboardBlock block = clipboard.allocate_block(bytes);
    ASSERT_NE(block, 0u);
    void* memory = clipboard.lock_block(block);
    ASSERT_NE(memory, nullptr);
    std::memcpy(memory, units.data(), bytes);
    clipboard.unlock_block(block);
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.empty());
    ASSERT_TRUE(clipboard.set_unicode_text(block));
    ASSERT_TRUE(clipboard.close());
}

TEST(Win32Clipboard, HandsTextOverAndGivesItBack) {
    ClipboardPort& clipboard = system_clipboard();
    const std::u16string units = u"Tiếng Việt 😀";
    put_units(clipboard, units + u'\0');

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
    put_units(clipboard, std::u16string(u"x") + u'\0');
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
