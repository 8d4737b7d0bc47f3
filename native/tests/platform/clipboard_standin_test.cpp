// The stand-in clipboard keeps the Windows rules that the text functions must
// meet, so that breaking one of them fails a test instead of passing silently.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/standin/clipboard.h"

namespace quillon {
namespace {

using Call = ClipboardCall;

// A block of the program's own holding `units`, unlocked again.
ClipboardBlock own_block(StandinClipboard& clipboard, std::u16string_view units) {
    // Sizes are in bytes. u"new\0" is 4 units, so the block is 8 bytes, and callers include the
    // ending zero themselves.
    const ClipboardBlock block = clipboard.allocate_block(units.size() * sizeof(char16_t));
    void* memory = clipboard.lock_block(block);
    std::memcpy(memory, units.data(), units.size() * sizeof(char16_t));
    clipboard.unlock_block(block);
    return block;
}

// While closed, reading gives the null handle, emptying and setting fail, close fails, and the
// held text stays. Once opened, a second open fails. Emptying makes the next read give null. After
// close, the held text stops at the zero.
TEST(StandinClipboard, GivesAndTakesDataOnlyWhileOpen) {
    StandinClipboard clipboard;
    clipboard.hold_text(u"held");
    const ClipboardBlock block = own_block(clipboard, std::u16string(u"new\0", 4));
    EXPECT_EQ(clipboard.unicode_text(), 0u);
    EXPECT_FALSE(clipboard.empty());
    EXPECT_FALSE(clipboard.set_unicode_text(block));
    EXPECT_FALSE(clipboard.close());
    EXPECT_EQ(clipboard.held_text(), u"held");

    ASSERT_TRUE(clipboard.open());
    EXPECT_FALSE(clipboard.open());  // one opener at a time
    EXPECT_NE(clipboard.unicode_text(), 0u);
    EXPECT_TRUE(clipboard.empty());
    EXPECT_EQ(clipboard.unicode_text(), 0u);
    EXPECT_TRUE(clipboard.set_unicode_text(block));
    EXPECT_TRUE(clipboard.close());
    EXPECT_EQ(clipboard.held_text(), u"new");
    // The handed-over block now belongs to the clipboard, so no block is left for the program to
    // free.
    EXPECT_EQ(clipboard.unowned_blocks(), 0u);
}

TEST(StandinClipboard, ABlockHandedOverIsNoLongerTheProgramsToFreeOrHandOver) {
    StandinClipboard clipboard;
    const ClipboardBlock block = own_block(clipboard, std::u16string(u"x\0", 2));
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.set_unicode_text(block));
    // Handing the same block over twice fails, and freeing it counts as a bad free without
    // touching the held text. Freeing a handle that was never allocated counts too.
    EXPECT_FALSE(clipboard.set_unicode_text(block));
    clipboard.free_block(block);
    EXPECT_EQ(clipboard.bad_frees(), 1u);
    EXPECT_EQ(clipboard.held_text(), u"x");
    clipboard.free_block(0x7777);  // never allocated
    EXPECT_EQ(clipboard.bad_frees(), 2u);
    EXPECT_TRUE(clipboard.close());
}

TEST(StandinClipboard, CountsBlocksLeftLockedOrUnfreed) {
    StandinClipboard clipboard;
    // Each counter follows one step: allocating raises unowned_blocks, locking raises
    // locked_blocks, unlocking and freeing lower them, and a freed block can no longer be locked.
    const ClipboardBlock block = clipboard.allocate_block(8);
    EXPECT_EQ(clipboard.block_size(block), 8u);
    EXPECT_EQ(clipboard.unowned_blocks(), 1u);
    ASSERT_NE(clipboard.lock_block(block), nullptr);
    EXPECT_EQ(clipboard.locked_blocks(), 1u);
    clipboard.unlock_block(block);
    EXPECT_EQ(clipboard.locked_blocks(), 0u);
    clipboard.free_block(block);
    EXPECT_EQ(clipboard.unowned_blocks(), 0u);
    EXPECT_EQ(clipboard.lock_block(block), nullptr);  // freed
    EXPECT_EQ(clipboard.bad_frees(), 0u);
}

TEST(StandinClipboard, FailsTheChosenCallsUntilHealedAndRecordsEveryCall) {
    StandinClipboard clipboard;
    clipboard.hold_text(u"held");
    // A failed call is still recorded, so the list begins with the refused Open and Allocate
    // before the healed Open and Close.
    clipboard.fail(Call::Open);
    clipboard.fail(Call::Allocate);
    EXPECT_FALSE(clipboard.open());
    EXPECT_EQ(clipboard.allocate_block(4), 0u);
    clipboard.heal();
    EXPECT_TRUE(clipboard.open());
    EXPECT_TRUE(clipboard.close());
    const std::vector<Call> expected = {Call::Open, Call::Allocate, Call::Open, Call::Close};
    EXPECT_EQ(clipboard.calls(), expected);
    clipboard.forget_calls();
    EXPECT_TRUE(clipboard.calls().empty());
}

TEST(StandinClipboard, HeldTextStopsAtAZeroOrTheReportedSize) {
    StandinClipboard clipboard;
    clipboard.hold_text(std::u16string(u"ab\0cd", 5));
    EXPECT_EQ(clipboard.held_text(), u"ab");
    // 4 bytes are two UTF-16 units, so the text stops at "ab" with no zero in it, and block_size
    // reports 4.
    clipboard.hold_block(u"abcdef", 4);  // memory beyond the size it reports
    EXPECT_EQ(clipboard.held_text(), u"ab");
    ASSERT_TRUE(clipboard.open());
    EXPECT_EQ(clipboard.block_size(clipboard.unicode_text()), 4u);
    EXPECT_TRUE(clipboard.close());
    clipboard.hold_no_text();
    EXPECT_EQ(clipboard.held_text(), std::nullopt);
    // UTF-8 text is held as UTF-16 and read back as the same characters.
    clipboard.hold_utf8_text("Đường");
    EXPECT_EQ(clipboard.held_text(), u"Đường");
}

}  // namespace
}  // namespace quillon
