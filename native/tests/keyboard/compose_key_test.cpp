// The driver's answer to single keys and the state it leaves behind.
#include <gtest/gtest.h>

#include "platform/input_codes.h"
#include "keyboard/composition.h"
#include "keyboard/word_commit.h"
#include "telex/engine.h"
#include "typist.h"

namespace quillon::testing {
namespace {

// The pending capital is switched off so that the first letter stays lower-case; the capital tests
// build their own Typist.
Typist telex_typist(OutputEncoding encoding = OutputEncoding::Unicode) {
    Typist typist(settings_for(InputMethod::Telex, encoding));
    typist.state.capitals.capitalize_next = false;
    return typist;
}

// Calls compose_key directly for one key: std::nullopt lets the key reach the application, and an
// OutputAction replaces text on screen.
std::optional<OutputAction> press_key(Typist& typist, char32_t key) {
    KeyPress k = key_for(key);
    return compose_key(typist.state, k.vk, k.ch);
}

// A plain letter still updates all three strings of the word and the count of characters shown.
TEST(ComposeKey, PlainLetterPassesAndIsRememberedThreeWays) {
    Typist typist = telex_typist();
    EXPECT_EQ(press_key(typist, U'a'), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "a");
    EXPECT_EQ(typist.state.word.engine_output, "a");
    EXPECT_EQ(typist.state.word.on_screen, "a");
    EXPECT_EQ(typist.state.word.on_screen_chars, 1u);
}

TEST(ComposeKey, MarkKeyReplacesTheLetterOnScreen) {
    Typist typist = telex_typist();
    typist.type("a");
    // The second "a" is a Telex mark key: one backspace erases the "a" and "â" is typed in its
    // place.
    EXPECT_EQ(press_key(typist, U'a'), (OutputAction{"â", 1, 0, 0}));
}

TEST(ComposeKey, BackspacesFollowCharactersOnScreenInLegacyEncodings) {
    // Windows-1258 writes ế as ê and a combining acute: two characters.
    Typist typist = telex_typist(OutputEncoding::Windows1258);
    typist.type("vieet");
    EXPECT_EQ(typist.state.word.on_screen_chars, 4u);
    EXPECT_EQ(press_key(typist, U's'), (OutputAction{"\u0301t", 1, 0, 0}));
    EXPECT_EQ(typist.state.word.on_screen_chars, 5u);
}

TEST(ComposeKey, CapitalisesTheFirstLetterAfterASentence) {
    Typist typist = telex_typist();
    typist.type("hello. ");
    EXPECT_TRUE(typist.state.capitals.capitalize_next);
    // The pending capital turns t into T with nothing to erase, and auto_capitalized records that
    // the capital was automatic, which backspace uses later.
    EXPECT_EQ(press_key(typist, U't'), (OutputAction{"T", 0, 0, 0}));
    EXPECT_TRUE(typist.state.capitals.auto_capitalized);
    EXPECT_FALSE(typist.state.capitals.capitalize_next);
}

TEST(ComposeKey, MethodKeyStartingAWordUsesUpThePendingCapitalUnchanged) {
    Typist typist(settings_for(InputMethod::Telex2, OutputEncoding::Unicode));
    ASSERT_TRUE(typist.state.capitals.capitalize_next);
    // In Telex2 "[" alone gives ơ, and the test expects it lower-case, although the pending
    // capital is still used up.
    EXPECT_EQ(press_key(typist, U'['), (OutputAction{"ơ", 0, 0, 0}));
    EXPECT_EQ(typist.state.word.raw_keys, "[");
    EXPECT_TRUE(typist.state.capitals.auto_capitalized);
    EXPECT_FALSE(typist.state.capitals.capitalize_next);
}

TEST(ComposeKey, NoCapitalInATerminalOrWhenSwitchedOff) {
    // With app_class.terminal set the t passes untouched; with autoCapitalize off the whole text
    // stays as typed.
    Typist terminal = telex_typist();
    terminal.state.app_class.terminal = true;
    terminal.type("hello. ");
    EXPECT_EQ(press_key(terminal, U't'), std::nullopt);

    QuillonSettings settings = settings_for(InputMethod::Telex, OutputEncoding::Unicode);
    settings.autoCapitalize = false;
    Typist plain(settings);
    plain.type("hello. world");
    EXPECT_EQ(plain.screen_utf8(), "hello. world");
}

TEST(ComposeKey, ModifierHeldEndsWordAndForgetsThePreviousOne) {
    Typist typist = telex_typist();
    typist.type("xin chao");
    typist.state.modifiers.ctrl.set(PairKeysDown::LEFT, true);
    // With Ctrl held the key passes, and both the word under way and the remembered previous word
    // are dropped.
    EXPECT_EQ(press_key(typist, U'f'), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "");
    EXPECT_EQ(typist.state.previous.text, "");
}

TEST(ComposeKey, EnglishModeResetsAndPasses) {
    Typist typist = telex_typist();
    typist.type("vie");
    typist.state.vietnamese_mode = false;
    EXPECT_EQ(press_key(typist, U'e'), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "");
}

TEST(ComposeKey, FunctionKeyKeepsTheWordNavigationDropsIt) {
    Typist typist = telex_typist();
    typist.type("vie");
    // F5 leaves the word alone, while the Left arrow drops both the word and a pending capital.
    EXPECT_EQ(press_key(typist, KEY_F5), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "vie");
    typist.state.capitals.capitalize_next = true;
    EXPECT_EQ(press_key(typist, KEY_LEFT), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "");
    EXPECT_FALSE(typist.state.capitals.capitalize_next);
}

TEST(ComposeKey, EnterOnEmptyWordPassesButEndsTheLine) {
    Typist typist = telex_typist();
    // Enter with no word still records '\n' as the last terminator and turns the capital on.
    EXPECT_EQ(press_key(typist, KEY_ENTER), std::nullopt);
    EXPECT_EQ(typist.state.word_context.last_terminator, U'\n');
    EXPECT_TRUE(typist.state.capitals.capitalize_next);
}

struct PendingCapitalCase {
    const char* keys;
    bool capitalize_next;
};

class SpaceAfterPunctuation : public ::testing::TestWithParam<PendingCapitalCase> {};

TEST_P(SpaceAfterPunctuation, TurnsCapitalOnOnlyAfterASentenceEnd) {
    Typist typist = telex_typist();
    typist.type(std::string_view(GetParam().keys));
    EXPECT_EQ(typist.state.capitals.capitalize_next, GetParam().capitalize_next) << GetParam().keys;
}

// A closing bracket or quote after the stop keeps the sentence end, while "-" or ";" cancels it.
// "(" or opening quotes after the space keep the capital waiting.
INSTANTIATE_TEST_SUITE_P(Punctuation, SpaceAfterPunctuation,
                         ::testing::Values(PendingCapitalCase{"sao? ", true}, PendingCapitalCase{"vay, ", false},
                                           PendingCapitalCase{"xong.) ", true}, PendingCapitalCase{"xong. (", true},
                                           PendingCapitalCase{"xong. -", false}, PendingCapitalCase{"xong! ", true},
                                           PendingCapitalCase{"xong.\u201D ", true},
                                           PendingCapitalCase{"xong?\u00BB] ", true},
                                           PendingCapitalCase{"xong. \u201C\u2018", true},
                                           PendingCapitalCase{"xong.; ", false}));

TEST(ComposeKey, ForeignLetterEndsTheWordLikePunctuation) {
    Typist typist = telex_typist();
    typist.type("ca");
    // é ends the word: "ca" becomes the previous word and é is recorded as the terminator.
    EXPECT_EQ(press_key(typist, U'é'), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "");
    EXPECT_EQ(typist.state.previous.text, "ca");
    EXPECT_EQ(typist.state.word_context.last_terminator, U'é');
}

TEST(ComposeKey, VniDigitStaysInAWordButNeverStartsOne) {
    Typist typist(settings_for(InputMethod::Vni, OutputEncoding::Unicode));
    typist.state.capitals.capitalize_next = false;
    // The first 7 passes without starting a word; after b it joins the word, giving raw keys "b7".
    EXPECT_EQ(press_key(typist, U'7'), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "");
    typist.type("b");
    EXPECT_EQ(press_key(typist, U'7'), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "b7");
}

TEST(CommitWord, ReplacementIsTypedBeforeTheResentKey) {
    Typist typist = telex_typist();
    typist.type("ko");
    // "ko" expands to "không": one backspace erases the o, "hông" is typed, and the space is
    // resent afterwards as vk::space. The raw "ko" is remembered along with the text.
    EXPECT_EQ(commit_word(typist.state, SPACE_TERMINATOR), (OutputAction{"hông", 1, 1, vk::space}));
    EXPECT_EQ(typist.state.previous.text, "không");
    EXPECT_EQ(typist.state.previous.raw, "ko");
    EXPECT_EQ(typist.state.previous.terminators_since, 1u);
}

TEST(CommitWord, ReplacementCarriesTheEndingCharacter) {
    Typist typist = telex_typist();
    typist.type("ko");
    // When a comma ends the word, the comma is typed as part of the replacement, so no key is
    // resent.
    EXPECT_EQ(press_key(typist, U','), (OutputAction{"hông,", 1, 0, 0}));
}

TEST(CommitWord, NothingToReplaceLetsTheKeyPass) {
    Typist typist = telex_typist();
    typist.type("xin");
    // "xin" needs no change, so each commit returns nothing and the key passes. The word is still
    // cleared, and each terminator is counted, giving 2.
    EXPECT_EQ(commit_word(typist.state, ENTER_TERMINATOR), std::nullopt);
    EXPECT_EQ(typist.state.word.raw_keys, "");
    EXPECT_EQ(commit_word(typist.state, character_terminator(U'.')), std::nullopt);
    EXPECT_EQ(typist.state.previous.terminators_since, 2u);
}

TEST(CommitWord, RestoredEnglishWordSetsTheLanguage) {
    Typist typist = telex_typist();
    // In Telex the x would add a mark, but the space puts "fox" back as typed and records the word
    // as WORD_ENGLISH.
    typist.type("fox ");
    EXPECT_EQ(typist.screen_utf8(), "fox ");
    EXPECT_EQ(typist.state.word_context.prev_word_language, WORD_ENGLISH);
}

TEST(HandleBackspace, RebuildsTheWordFromTheScreen) {
    Typist typist = telex_typist();
    typist.type("vieejt");
    // The backspace itself passes and erases the t. The word is rebuilt from what remains on
    // screen, and its raw keys are recomputed by to_raw_keys for the method.
    EXPECT_EQ(handle_backspace(typist.state), std::nullopt);
    EXPECT_EQ(typist.state.word.on_screen, "việ");
    EXPECT_EQ(typist.state.word.engine_output, "việ");
    EXPECT_EQ(typist.state.word.raw_keys, to_raw_keys(InputMethod::Telex, "việ"));
    EXPECT_TRUE(typist.state.word_context.word_rebuilt_by_backspace);
}

TEST(HandleBackspace, ViqrOnScreenCannotBeReadBack) {
    Typist typist = telex_typist(OutputEncoding::Viqr);
    typist.type("xin vieejt");
    // VIQR shows the marks as the ASCII characters "^" and ".", which cannot be read back. The
    // word and the previous word are dropped, the word is marked broken, and c is added as a plain
    // letter.
    typist.press(KEY_BACKSPACE);
    EXPECT_EQ(typist.state.word.raw_keys, "");
    EXPECT_EQ(typist.state.previous.text, "");
    EXPECT_TRUE(typist.state.word_context.word_broken_by_backspace);
    typist.type("c");
    EXPECT_EQ(typist.screen_utf8(), "xin vie^.c");
}

TEST(HandleBackspace, DeletingAnAutomaticCapitalAsksForItAgain) {
    Typist typist(settings_for(InputMethod::Telex, OutputEncoding::Unicode));
    // The X was an automatic capital, so erasing it turns the pending capital back on and the next
    // a becomes A.
    typist.type("x");
    EXPECT_EQ(typist.screen_utf8(), "X");
    typist.press(KEY_BACKSPACE);
    EXPECT_TRUE(typist.state.capitals.capitalize_next);
    typist.type("a");
    EXPECT_EQ(typist.screen_utf8(), "A");
}

TEST(HandleBackspace, ReachesBackIntoThePreviousWord) {
    Typist typist = telex_typist();
    typist.type("xin chaof ");
    EXPECT_EQ(typist.state.previous.terminators_since, 1u);
    // Backspace over the space steps back into "chào": terminators_since drops to 0 and the word
    // is live again, so s changes the tone to "cháo".
    typist.press(KEY_BACKSPACE);
    EXPECT_EQ(typist.state.previous.terminators_since, 0u);
    EXPECT_EQ(typist.state.word.engine_output, "chào");
    EXPECT_EQ(typist.state.word_context.last_terminator, U' ');
    typist.type("s");
    EXPECT_EQ(typist.screen_utf8(), "xin cháo");
}

TEST(HandleBackspace, WithNothingRememberedTheNextWordIsNotExpanded) {
    Typist typist = telex_typist();
    typist.state.capitals.capitalize_next = true;
    // A backspace with nothing remembered marks the word broken and drops the pending capital, so
    // "ko " stays as typed and previous.raw stays empty.
    typist.press(KEY_BACKSPACE);
    EXPECT_TRUE(typist.state.word_context.word_broken_by_backspace);
    EXPECT_FALSE(typist.state.capitals.capitalize_next);
    typist.type("ko ");
    EXPECT_EQ(typist.screen_utf8(), "ko ");
    EXPECT_EQ(typist.state.previous.raw, "");
}

TEST(HandleBackspace, RebuiltWordEndingAtOnceIsNotExpanded) {
    Typist typist = telex_typist();
    // The backspace leaves a rebuilt "dc", and ending it at once with a space types no expansion.
    typist.type("dcc\b ");
    EXPECT_EQ(typist.screen_utf8(), "dc ");
}

}  // namespace
}  // namespace quillon::testing
