// Reading and replacing the clipboard's text through the stand-in clipboard:
// every path, the clipboard closed and nothing locked or leaked after each, a
// block without a zero unit read only to its end, and a failed write that leaves
// the user's text in place whenever the clipboard was not yet emptied.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "encoding/clipboard_text.h"
#include "testing/standin/clipboard.h"

namespace quillon {
namespace {

using Call = ClipboardCall;

void expect_left_tidy(const StandinClipboard& clipboard) {
    EXPECT_FALSE(clipboard.is_open());
    EXPECT_EQ(clipboard.locked_blocks(), 0u);
    EXPECT_EQ(clipboard.unowned_blocks(), 0u);
    EXPECT_EQ(clipboard.bad_frees(), 0u);
}

struct ReadCase {
    const char* name;
    void (*arrange)(StandinClipboard&);
    std::optional<std::string> text;
};

class ReadClipboardText : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadClipboardText, ReadsUpToTheFirstZeroWithinTheBlock) {
    StandinClipboard clipboard;
    GetParam().arrange(clipboard);
    EXPECT_EQ(read_clipboard_text(clipboard), GetParam().text);
    expect_left_tidy(clipboard);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReadClipboardText,
    testing::Values(
        ReadCase{"UnicodeText", [](StandinClipboard& c) { c.hold_utf8_text("Tiếng Việt 😀"); }, "Tiếng Việt 😀"},
        ReadCase{"EmptyText", [](StandinClipboard& c) { c.hold_utf8_text(""); }, ""},
        ReadCase{"NoText", [](StandinClipboard& c) { c.hold_no_text(); }, std::nullopt},
        ReadCase{"EmbeddedZero", [](StandinClipboard& c) { c.hold_text(std::u16string(u"abc\0def", 7)); }, "abc"},
        ReadCase{"CannotOpen",
                 [](StandinClipboard& c) {
                     c.hold_utf8_text("kept");
                     c.fail(Call::Open);
                 },
                 std::nullopt},
        ReadCase{"CannotGetText",
                 [](StandinClipboard& c) {
                     c.hold_utf8_text("kept");
                     c.fail(Call::GetUnicodeText);
                 },
                 std::nullopt},
        ReadCase{"CannotLock",
                 [](StandinClipboard& c) {
                     c.hold_utf8_text("kept");
                     c.fail(Call::Lock);
                 },
                 std::nullopt},
        // A block whose size cannot be told is not read at all: taking it for
        // empty text would let a conversion replace the user's text with nothing.
        ReadCase{"CannotSizeBlock",
                 [](StandinClipboard& c) {
                     c.hold_utf8_text("kept");
                     c.fail(Call::BlockSize);
                 },
                 std::nullopt},
        // The block's memory goes on past its size without a zero unit.
        ReadCase{"NoZeroWithinTheBlock", [](StandinClipboard& c) { c.hold_block(u"abcXYZ", 6); }, "abc"},
        ReadCase{"OddBlockSize", [](StandinClipboard& c) { c.hold_block(u"abcXYZ", 7); }, "abc"},
        ReadCase{"BlockOfNoUnits", [](StandinClipboard& c) { c.hold_block(u"XYZ", 1); }, ""},
        ReadCase{"UnpairedSurrogate",
                 [](StandinClipboard& c) {
                     c.hold_text(std::u16string{u'a', char16_t(0xD800), u'b'});
                 },
                 "a\uFFFDb"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ReadClipboardText, UnlocksBeforeClosing) {
    StandinClipboard clipboard;
    clipboard.hold_utf8_text("x");
    ASSERT_EQ(read_clipboard_text(clipboard), "x");
    const std::vector<Call> expected = {Call::Open,      Call::GetUnicodeText, Call::Lock,
                                        Call::BlockSize, Call::Unlock,         Call::Close};
    EXPECT_EQ(clipboard.calls(), expected);
}

TEST(WriteClipboardText, MakesTheBlockBeforeEmptyingTheClipboard) {
    StandinClipboard clipboard;
    clipboard.hold_utf8_text("old");
    EXPECT_TRUE(write_clipboard_text(clipboard, "Đường 😀"));
    EXPECT_EQ(clipboard.held_text(), u"Đường 😀");
    const std::vector<Call> expected = {Call::Allocate, Call::Lock,           Call::Unlock, Call::Open,
                                        Call::Empty,    Call::SetUnicodeText, Call::Close};
    EXPECT_EQ(clipboard.calls(), expected);
    expect_left_tidy(clipboard);
    EXPECT_EQ(read_clipboard_text(clipboard), "Đường 😀");
}

TEST(WriteClipboardText, EmptyTextIsStillText) {
    StandinClipboard clipboard;
    EXPECT_TRUE(write_clipboard_text(clipboard, ""));
    EXPECT_EQ(read_clipboard_text(clipboard), "");
}

struct WriteFailure {
    const char* name;
    Call failing;
    // What the clipboard holds afterwards: the user's text survives every
    // failure before the clipboard is emptied.
    std::optional<std::u16string> left;
};

class WriteClipboardTextFailure : public testing::TestWithParam<WriteFailure> {};

TEST_P(WriteClipboardTextFailure, AnswersFalseAndFreesTheBlock) {
    StandinClipboard clipboard;
    clipboard.hold_utf8_text("user's text");
    clipboard.fail(GetParam().failing);
    EXPECT_FALSE(write_clipboard_text(clipboard, "new text"));
    EXPECT_EQ(clipboard.held_text(), GetParam().left);
    expect_left_tidy(clipboard);
}

INSTANTIATE_TEST_SUITE_P(Steps, WriteClipboardTextFailure,
                         testing::Values(WriteFailure{"Allocate", Call::Allocate, u"user's text"},
                                         WriteFailure{"Lock", Call::Lock, u"user's text"},
                                         WriteFailure{"Open", Call::Open, u"user's text"},
                                         WriteFailure{"Empty", Call::Empty, u"user's text"},
                                         WriteFailure{"Set", Call::SetUnicodeText, std::nullopt}),
                         [](const testing::TestParamInfo<WriteFailure>& info) { return info.param.name; });

TEST(WriteClipboardText, FailedAllocationNeverTouchesTheClipboard) {
    StandinClipboard clipboard;
    clipboard.hold_utf8_text("user's text");
    clipboard.fail(Call::Allocate);
    EXPECT_FALSE(write_clipboard_text(clipboard, "new text"));
    EXPECT_EQ(clipboard.calls(), std::vector<Call>{Call::Allocate});
}

}  // namespace
}  // namespace quillon
