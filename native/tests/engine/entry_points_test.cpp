/*
 * Exercises the engine entry points: process_key turning raw keys into the shown word,
 * is_method_key, the word-end functions and the backspace helpers, each reading its input method
 * and switches from the TypingEngine passed in. process_key also takes the language verdict of the
 * previous word, which decides whether a short English word is kept as typed. The closing tests
 * check that engines built from equal settings answer alike.
 */
#include <gtest/gtest.h>

#include <string>

#include "telex/engine.h"

namespace quillon {
namespace {

// Default settings with only the input method and the auto-English switch replaced.
TypingEngine engine_for(InputMethod method, bool auto_english) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    settings.autoEnglish = auto_english;
    return TypingEngine::create(std::move(settings));
}

// One row holds the keys typed for the word, the language verdict of the word before it, and the
// expected shown text.
struct KeyCase {
    const char* raw;
    WordLanguage previous;
    const char* shown;
};

class ProcessKeyTelex : public testing::TestWithParam<KeyCase> {};

TEST_P(ProcessKeyTelex, ShortEnglishFollowsThePreviousWord) {
    const auto& c = GetParam();
    const TypingEngine engine = engine_for(InputMethod::Telex, true);
    EXPECT_EQ(process_key(engine, c.raw, c.previous), c.shown)
        << c.raw << " after language " << static_cast<int>(c.previous);
}

// "vieetj" is too long for the short lists, so it becomes "việt" whatever the previous language
// was.
INSTANTIATE_TEST_SUITE_P(Words, ProcessKeyTelex,
                         testing::Values(KeyCase{"vieetj", WORD_UNDECIDED, "việt"},
                                         KeyCase{"vieetj", WORD_VIETNAMESE, "việt"},
                                         KeyCase{"vieetj", WORD_ENGLISH, "việt"},
                                         // Class 0: English whatever came before.
                                         KeyCase{"was", WORD_UNDECIDED, "was"}, KeyCase{"was", WORD_VIETNAMESE, "was"},
                                         KeyCase{"was", WORD_ENGLISH, "was"},
                                         // Class 1: English unless the previous word was Vietnamese.
                                         KeyCase{"if", WORD_VIETNAMESE, "ì"}, KeyCase{"if", WORD_ENGLISH, "if"},
                                         KeyCase{"if", WORD_UNDECIDED, "if"},
                                         // Class 2: English only after an English word.
                                         KeyCase{"as", WORD_ENGLISH, "as"}, KeyCase{"as", WORD_UNDECIDED, "á"},
                                         KeyCase{"as", WORD_VIETNAMESE, "á"}, KeyCase{"car", WORD_UNDECIDED, "cả"},
                                         KeyCase{"car", WORD_ENGLISH, "car"}, KeyCase{"sex", WORD_VIETNAMESE, "sẽ"},
                                         KeyCase{"sex", WORD_ENGLISH, "sex"},
                                         // Unchanged keys never reach the lists.
                                         KeyCase{"xin", WORD_ENGLISH, "xin"},
                                         KeyCase{"hello", WORD_VIETNAMESE, "hello"}, KeyCase{"", WORD_UNDECIDED, ""}));

// With auto-English off, the previous verdict no longer matters, and short English words are
// transformed like any others, even after an English word.
TEST(ProcessKey, AutoEnglishOffTransformsShortEnglish) {
    const TypingEngine engine = engine_for(InputMethod::Telex, false);
    EXPECT_EQ(process_key(engine, "was", WORD_ENGLISH), "ứa");
    EXPECT_EQ(process_key(engine, "as", WORD_ENGLISH), "á");
}

// The same keys give "hoà" with modernTonePlacement false and "hòa" with it true.
TEST(ProcessKey, FollowsTheEngineSettings) {
    QuillonSettings settings = default_settings();
    settings.modernTonePlacement = false;
    EXPECT_EQ(process_key(TypingEngine::create(settings), "hoaf", WORD_UNDECIDED), "hoà");
    settings.modernTonePlacement = true;
    EXPECT_EQ(process_key(TypingEngine::create(settings), "hoaf", WORD_UNDECIDED), "hòa");
    // Each other method spells the word with its own mark keys; in Telex 2 the "]" key supplies ư
    // in "tr]ng".
    EXPECT_EQ(process_key(engine_for(InputMethod::Vni, true), "vie6t5", WORD_UNDECIDED), "việt");
    EXPECT_EQ(process_key(engine_for(InputMethod::Viqr, true), "vie^.t", WORD_UNDECIDED), "việt");
    EXPECT_EQ(process_key(engine_for(InputMethod::Telex2, true), "tr]ng", WORD_UNDECIDED), "trưng");
}

// A bracket typed after a word types itself behind the word as it was shown,
// also when the short-English rule kept the word as typed.
TEST(ProcessKey, PunctuationAfterAWordAppendsToTheShownWord) {
    // In Telex 2 brackets are method keys, so these rows show them typing as themselves behind the
    // finished word, both repeated ("}}") and after a transformed word like "việt".
    const TypingEngine engine = engine_for(InputMethod::Telex2, true);
    const struct {
        const char* raw;
        WordLanguage previous;
        const char* shown;
    } cases[] = {
        {"as", WORD_ENGLISH, "as"},     {"as]", WORD_ENGLISH, "as]"},       {"as}}", WORD_ENGLISH, "as}}"},
        {"as]", WORD_VIETNAMESE, "á]"}, {"if", WORD_UNDECIDED, "if"},       {"if[", WORD_UNDECIDED, "if["},
        {"if[", WORD_VIETNAMESE, "ì["}, {"vieetj]", WORD_ENGLISH, "việt]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(process_key(engine, c.raw, c.previous), c.shown)
            << c.raw << " after language " << static_cast<int>(c.previous);
    }
}

// An invalid byte in the raw keys is decoded as U+FFFD, not dropped, and the letters before it
// still come out.
TEST(ProcessKey, BadBytesInTheRawKeysComeOutAsReplacementCharacters) {
    const TypingEngine engine = engine_for(InputMethod::Telex, true);
    EXPECT_EQ(process_key(engine, "a\xFF", WORD_UNDECIDED), "a\uFFFD");
}

// One row holds a code point and whether each of the four methods treats it as a method key.
struct MethodKeyCase {
    char32_t key;
    bool telex, telex2, vni, viqr;
};

class MethodKey : public testing::TestWithParam<MethodKeyCase> {};

TEST_P(MethodKey, NonLettersOfTheMethodOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(is_method_key(engine_for(InputMethod::Telex, true), c.key), c.telex);
    EXPECT_EQ(is_method_key(engine_for(InputMethod::Telex2, true), c.key), c.telex2);
    EXPECT_EQ(is_method_key(engine_for(InputMethod::Vni, true), c.key), c.vni);
    EXPECT_EQ(is_method_key(engine_for(InputMethod::Viqr, true), c.key), c.viqr);
}

// Digits are method keys only in VNI, brackets and braces only in Telex 2, and the listed VIQR
// punctuation only in VIQR. Letters never count, even those with a Telex action such as "w", "d"
// and "s", and neither do "ư", space or "=".
INSTANTIATE_TEST_SUITE_P(
    Keys, MethodKey,
    testing::Values(MethodKeyCase{U'5', false, false, true, false}, MethodKeyCase{U'0', false, false, true, false},
                    MethodKeyCase{U']', false, true, false, false}, MethodKeyCase{U'{', false, true, false, false},
                    MethodKeyCase{U'~', false, false, false, true}, MethodKeyCase{U'.', false, false, false, true},
                    MethodKeyCase{U'\'', false, false, false, true}, MethodKeyCase{U'(', false, false, false, true},
                    MethodKeyCase{U'w', false, false, false, false}, MethodKeyCase{U'd', false, false, false, false},
                    MethodKeyCase{U'D', false, false, false, false}, MethodKeyCase{U's', false, false, false, false},
                    MethodKeyCase{U'ư', false, false, false, false}, MethodKeyCase{U' ', false, false, false, false},
                    MethodKeyCase{U'=', false, false, false, false}));

// All of Telex's mark keys are letters, so no code point below U+0250 is a method key there, Latin
// letters with diacritics included.
TEST(MethodKey, TelexUsesNoKeyButLetters) {
    const TypingEngine engine = engine_for(InputMethod::Telex, true);
    for (char32_t key = 0; key < 0x250; ++key) EXPECT_FALSE(is_method_key(engine, key)) << static_cast<unsigned>(key);
}

// Two engines created from the same settings, with one added abbreviation, must agree on every
// entry point; the shown word from process_key is fed back as input to the word-end functions.
TEST(EntryPoints, EnginesFromEqualSettingsAgree) {
    QuillonSettings settings = default_settings();
    settings.abbreviations.push_back(AbbreviationEntry::make("tks", "cảm ơn"));
    const TypingEngine first = TypingEngine::create(settings);
    const TypingEngine second = TypingEngine::create(settings);
    for (const char* raw : {"vieetj", "was", "as", "tks", "ko", "Dc", "class", "nguwowif", "hoaf"}) {
        for (WordLanguage previous : {WORD_UNDECIDED, WORD_VIETNAMESE, WORD_ENGLISH}) {
            EXPECT_EQ(process_key(first, raw, previous), process_key(second, raw, previous)) << raw;
        }
        const std::string shown = process_key(first, raw, WORD_UNDECIDED);
        EXPECT_EQ(expand_at_word_end(first, raw, shown), expand_at_word_end(second, raw, shown)) << raw;
        EXPECT_EQ(english_restore(first, raw, shown), english_restore(second, raw, shown)) << raw;
        EXPECT_EQ(word_language(first, raw, shown), word_language(second, raw, shown)) << raw;
    }
    // Confirms that the added abbreviation reached the map, so the agreement above is not just two
    // engines that both lack it.
    EXPECT_EQ(expand_at_word_end(first, "tks", "tks"), "cảm ơn");
}

// to_raw_keys spells a word as keys for the method in force with the tone key last, and
// eq_ignoring_tone matches words that differ in tone marks and letter case.
TEST(EntryPoints, BackspaceHelpers) {
    const TypingEngine engine = engine_for(InputMethod::Vni, true);
    EXPECT_EQ(to_raw_keys(engine.settings.inputMethod, "người"), "ngu7o7i2");
    EXPECT_TRUE(eq_ignoring_tone("người", "NGƯƠI"));
}

}  // namespace
}  // namespace quillon
