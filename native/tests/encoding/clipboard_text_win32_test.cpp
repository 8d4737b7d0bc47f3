// Reading and replacing the text of the machine's clipboard (Wine in CI): the
// text functions over the real Win32 clipboard, with blocks left there the way
// other programs leave them.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "clipboard_block.h"
#include "encoding/clipboard_text.h"

namespace quillon {
namespace {

TEST(MachineClipboardText, WrittenTextReadsBack) {
    for (const char* text : {"Tiếng Việt có dấu 😀", "ViÖt Nam", ""}) {
        ASSERT_TRUE(write_clipboard_text(system_clipboard(), text)) << text;
        EXPECT_EQ(read_clipboard_text(system_clipboard()), text);
    }
}

TEST(MachineClipboardText, ReadsUpToTheFirstZeroUnit) {
    leave_block(system_clipboard(), std::u16string(u"abc\0def\0", 8));
    EXPECT_EQ(read_clipboard_text(system_clipboard()), "abc");
}

TEST(MachineClipboardText, ReadsNoFurtherThanTheBlock) {
    // Wine ends such a block with a zero unit of its own, over the last one;
    // either way nothing past the block may be read.
    leave_block(system_clipboard(), u"Việt");  // no zero unit
    const auto text = read_clipboard_text(system_clipboard());
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(*text == "Việt" || *text == "Việ") << *text;
}

TEST(MachineClipboardText, NoTextIsNoResult) {
    ASSERT_TRUE(write_clipboard_text(system_clipboard(), "x"));
    ClipboardPort& clipboard = system_clipboard();
    ASSERT_TRUE(clipboard.open());
    ASSERT_TRUE(clipboard.empty());
    ASSERT_TRUE(clipboard.close());
    EXPECT_EQ(read_clipboard_text(system_clipboard()), std::nullopt);
}

TEST(MachineClipboardText, ClosesTheClipboardAfterEachCall) {
    // Closing a clipboard that is not open fails.
    ClipboardPort& clipboard = system_clipboard();
    ASSERT_TRUE(write_clipboard_text(system_clipboard(), "one"));
    EXPECT_FALSE(clipboard.close());
    ASSERT_EQ(read_clipboard_text(system_clipboard()), "one");
    EXPECT_FALSE(clipboard.close());
}

}  // namespace
}  // namespace quillon

#endif  // _WIN32
