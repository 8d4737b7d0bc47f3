// The batches of synthetic input and their in-flight accounting.
#include <gtest/gtest.h>

#include "support/keyboard_fixture.h"
#include "platform/input_codes.h"
#include "hook/key_translate.h"
#include "hook/synthetic_input.h"

namespace quillon {
namespace {

// Each test's fixture holds the desk's injected records back so they never pass through the hook
// again, which would lower the in-flight count; the count then shows exactly what each send added.
class SyntheticInputTest : public KeyboardTest {
protected:
    void SetUp() override {
        desk.hold_injected(true);  // nothing comes back: the counts stay visible
    }

    // Needs at least one batch sent, since back() on an empty list of batches is undefined.
    const std::vector<KeyInputRecord>& last_batch() { return desk.sent_batches().back(); }
};

// Fourteen records in one batch: the pre-character's down and up (2), one Backspace more than the
// three asked for (4 × 2 = 8), "ư" (2) and the resent Space (2). Each record counts as in flight.
TEST_F(SyntheticInputTest, BrowserActionIsOneBatchWithAPreCharacter) {
    send_output(3, "ư", 1, vk::space, true);
    ASSERT_EQ(desk.sent_batches().size(), 1u);
    const auto& batch = last_batch();
    ASSERT_EQ(batch.size(), 14u);
    EXPECT_EQ(context().injected_in_flight.load(), 14u);
    EXPECT_EQ(batch[0], (KeyInputRecord{0, 0x202F, input_flag::unicode, 0, INJECTED_TAG}));
    EXPECT_EQ(batch[1], (KeyInputRecord{0, 0x202F, input_flag::unicode | input_flag::key_up, 0, INJECTED_TAG}));
    for (int i = 2; i < 10; i += 2) {
        EXPECT_EQ(batch[i], (KeyInputRecord{vk::back, 0x0E, 0, 0, INJECTED_TAG}));
        EXPECT_EQ(batch[i + 1], (KeyInputRecord{vk::back, 0x0E, input_flag::key_up, 0, INJECTED_TAG}));
    }
    EXPECT_EQ(batch[10], (KeyInputRecord{0, 0x01B0, input_flag::unicode, 0, INJECTED_TAG}));
    EXPECT_EQ(batch[12], (KeyInputRecord{vk::space, 0x39, 0, 0, INJECTED_TAG}));
    EXPECT_EQ(batch[13], (KeyInputRecord{vk::space, 0x39, input_flag::key_up, 0, INJECTED_TAG}));
}

// Without the pre-character there is no extra Backspace: 3 × 2 + 2 + 2 = 10 records, starting with
// a Backspace.
TEST_F(SyntheticInputTest, OutsideABrowserNoPreCharacter) {
    send_output(3, "ư", 1, vk::space, false);
    EXPECT_EQ(last_batch().size(), 10u);
    EXPECT_EQ(last_batch()[0].vk, vk::back);
}

// With no Backspace to send, no pre-character is sent and the resend key is zero, so only "ư" goes
// out as its down and up.
TEST_F(SyntheticInputTest, BrowserWithoutBackspacesNeedsNoPreCharacter) {
    send_output(0, "ư", 0, 0, true);
    EXPECT_EQ(last_batch().size(), 2u);
}

// U+1F600 is the UTF-16 pair D83D DE00. Each unit gets its own down and up record with the unit in
// scan, which makes 4 records.
TEST_F(SyntheticInputTest, CharacterAboveTheBasicPlaneIsTwoPairs) {
    send_output(0, "\U0001F600", 0, 0, false);
    ASSERT_EQ(last_batch().size(), 4u);
    EXPECT_EQ(last_batch()[0].scan, 0xD83D);
    EXPECT_EQ(last_batch()[2].scan, 0xDE00);
}

// The clock is moved on first so that any send would leave a nonzero last_send_ms. Zero shows the
// send time was not stamped either.
TEST_F(SyntheticInputTest, EmptyActionSendsNothingAndCountsNothing) {
    desk.advance_ms(40);
    const SendResult result = send_output(0, "", 0, 0, true);
    EXPECT_TRUE(result.nothing_sent());
    EXPECT_TRUE(desk.sent_batches().empty());
    EXPECT_EQ(context().injected_in_flight.load(), 0u);
    EXPECT_EQ(context().last_send_ms.load(), 0u);
}

// A resend flag of 2 does not send the Enter: only "a" goes out, as 2 records.
TEST_F(SyntheticInputTest, OnlyResendFlagOneResends) {
    send_output(0, "a", 2, vk::enter, false);
    EXPECT_EQ(last_batch().size(), 2u);
}

// Two Backspaces and "ab" make 8 records. The desk inserts 3, so the other 5 are taken off the
// count. Then a blocked send inserts none of its 2 records and leaves the count at 3.
TEST_F(SyntheticInputTest, RecordsNotInsertedAreTakenOffTheCount) {
    desk.limit_next_send(3);
    const SendResult result = send_output(2, "ab", 0, 0, false);
    EXPECT_TRUE(result.partly_inserted());
    EXPECT_EQ(context().injected_in_flight.load(), 3u);
    desk.block_input(true);
    EXPECT_TRUE(send_output(1, "", 0, 0, false).nothing_inserted());
    EXPECT_EQ(context().injected_in_flight.load(), 3u);
}

// The hook's extended flag becomes extended_key on both the down and the up record. Each
// reinjection adds one to the count.
TEST_F(SyntheticInputTest, ExtendedKeyKeepsItsFlagWhenInjectedAgain) {
    KeyHookEvent arrow;
    arrow.vk_code = vk::left;
    arrow.scan_code = 0x4B;
    arrow.flags = key_flag::extended;
    EXPECT_TRUE(reinject_key(arrow, false));
    EXPECT_EQ(last_batch()[0], (KeyInputRecord{vk::left, 0x4B, input_flag::extended_key, 0, INJECTED_TAG}));
    EXPECT_TRUE(reinject_key(arrow, true));
    EXPECT_EQ(last_batch()[0],
              (KeyInputRecord{vk::left, 0x4B, input_flag::extended_key | input_flag::key_up, 0, INJECTED_TAG}));
    EXPECT_EQ(context().injected_in_flight.load(), 2u);
}

// A reinjection the desk refuses returns false and takes its one record back off the count.
TEST_F(SyntheticInputTest, RefusedReinjectionIsTakenBack) {
    desk.block_input(true);
    KeyHookEvent key;
    key.vk_code = 'A';
    EXPECT_FALSE(reinject_key(key, false));
    EXPECT_EQ(context().injected_in_flight.load(), 0u);
}

// Taking back more than is counted stops at zero: 2 less 5 gives 0, not a wrapped unsigned value.
TEST_F(SyntheticInputTest, CountNeverGoesBelowZero) {
    context().injected_in_flight = 2;
    take_back_injected(5);
    EXPECT_EQ(context().injected_in_flight.load(), 0u);
}

// One key with its modifiers and the character expected, where -1 means no character.
struct CharCase {
    std::uint16_t vk;
    bool shift;
    bool caps;
    bool ctrl;
    std::int32_t expected;
};

class KeyCharTest : public SyntheticInputTest, public ::testing::WithParamInterface<CharCase> {};

// The layout's character with Shift and Caps Lock only: Ctrl never counts.
TEST_P(KeyCharTest, TranslatesWithShiftAndCapsLockOnly) {
    const CharCase& c = GetParam();
    desk.hold_injected(false);
    if (c.caps) desk.tap(vk::capital);
    if (c.shift) desk.key_down(vk::lshift);
    if (c.ctrl) desk.key_down(vk::lcontrol);
    EXPECT_EQ(vk_to_char(c.vk, 0), c.expected);
    if (c.ctrl) desk.key_up(vk::lcontrol);
    if (c.shift) desk.key_up(vk::lshift);
}

// Shift and Caps Lock cancel on letters ('A' with both gives 'a'). Caps Lock leaves digits alone
// ('1' with both gives '!'). Ctrl never changes the character, and keys with no character give -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCharTest,
    ::testing::Values(CharCase{'A', false, false, false, 'a'}, CharCase{'A', true, false, false, 'A'},
                      CharCase{'A', false, true, false, 'A'}, CharCase{'A', true, true, false, 'a'},
                      CharCase{'C', false, false, true, 'c'}, CharCase{'1', true, true, false, '!'},
                      CharCase{vk::oem_plus, false, false, true, '='}, CharCase{vk::f1, false, false, false, -1},
                      CharCase{vk::left, false, false, false, -1}));

// Even a letter key gives -1 when the layout's translation fails.
TEST_F(SyntheticInputTest, FailedTranslationGivesNoCharacter) {
    desk.fail_translation(true);
    EXPECT_EQ(vk_to_char('A', 0x1E), -1);
}

}  // namespace
}  // namespace quillon
