/*
 * Tests how word-end lookup combines the user abbreviation map with the auto-correct table, mainly
 * the rules that carry the case of the typed keys into the replacement. Each engine is built
 * through TypingEngine::create, so the maps under test are the ones derived there.
 * lookup_abbreviation and expand_at_word_end are checked side by side on the same input.
 * Abbreviations match the raw keys while auto-correct reads the shown word, so the cases that tell
 * the two apart pass different raw and shown strings.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "abbreviation/word_end.h"
#include "telex/typing_engine.h"

namespace quillon {
namespace {

// Null marks an expected empty answer, so a table row can say "no result" without a separate flag.
constexpr const char* NOTHING = nullptr;

// Turns a possibly null C string into the optional the engine returns, so EXPECT_EQ compares like
// with like; an empty but non-null string stays an engaged optional, which the empty-replacement
// test relies on.
std::optional<std::string> maybe(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

// Replaces only the abbreviation list and the two switches in the default settings, so any
// difference in results comes from these three values alone.
TypingEngine engine_with(std::vector<AbbreviationEntry> abbreviations, bool abbreviations_enabled, bool auto_correct) {
    QuillonSettings settings = default_settings();
    settings.abbreviations = std::move(abbreviations);
    settings.abbreviationsEnabled = abbreviations_enabled;
    settings.autoCorrect = auto_correct;
    return TypingEngine::create(std::move(settings));
}

// One row holds the raw keys typed, the word shown on screen and the two expected answers; NOTHING
// in either answer column means no answer is expected.
struct ExpandCase {
    const char* raw;
    const char* shown;
    const char* lookup;    // lookup_abbreviation on raw
    const char* expanded;  // expand_at_word_end
};

class DefaultAbbreviations : public testing::TestWithParam<ExpandCase> {};

TEST_P(DefaultAbbreviations, CaseRules) {
    const auto& c = GetParam();
    // Plain default settings, so this exercises the built-in abbreviations with both switches as
    // default_settings leaves them.
    const TypingEngine engine = TypingEngine::create(default_settings());
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, c.raw), maybe(c.lookup)) << c.raw;
    EXPECT_EQ(expand_at_word_end(engine, c.raw, c.shown), maybe(c.expanded)) << c.raw;
}

// The rows pin the case rules: all-lower or leading-capital keys keep or capitalise the
// replacement ("Dc" gives "Được"), a capital elsewhere ("dC") leaves it lower, and leading
// whitespace in the raw keys (" vn") is dropped before the lookup.
INSTANTIATE_TEST_SUITE_P(
    Words, DefaultAbbreviations,
    testing::Values(ExpandCase{"vn", "vn", "Việt Nam", "Việt Nam"}, ExpandCase{"Vn", "Vn", "Việt Nam", "Việt Nam"},
                    ExpandCase{"dc", "dc", "được", "được"}, ExpandCase{"Dc", "Dc", "Được", "Được"},
                    ExpandCase{"dC", "dC", "được", "được"},
                    // ALL CAPS against a lower-case trigger: no abbreviation, and no auto-correct either.
                    ExpandCase{"DC", "DC", NOTHING, NOTHING}, ExpandCase{" vn", "vn", "Việt Nam", "Việt Nam"},
                    ExpandCase{"ko", "ko", "không", "không"},
                    // Not an abbreviation: the auto-correct table answers for the shown word.
                    ExpandCase{"ntn", "ntn", NOTHING, "như thế nào"}, ExpandCase{"xin", "xin", NOTHING, NOTHING}));

// A trigger entered in capitals gives its replacement as written for every case of the keys, even
// all caps "VN", whereas the lower-case default trigger "dc" finds nothing for "DC".
TEST(Abbreviations, UpperCaseTriggerMatchesEveryCaseUnchanged) {
    const TypingEngine engine = engine_with({AbbreviationEntry::make("VN", "Việt Nam")}, true, true);
    for (const char* raw : {"vn", "Vn", "VN"}) {
        EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, raw), "Việt Nam") << raw;
        EXPECT_EQ(expand_at_word_end(engine, raw, raw), "Việt Nam") << raw;
    }
}

// Trailing spaces in the trigger and leading spaces in the raw keys are both dropped before
// matching, and a capital in the trigger does not stop lower-case keys from matching.
TEST(Abbreviations, TrimmedTriggerAndRawKeys) {
    const TypingEngine engine = engine_with({AbbreviationEntry::make("Vn  ", "Việt Nam")}, true, false);
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, " vn"), "Việt Nam");
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, "vn"), "Việt Nam");
}

// A lone capital counts as a leading capital, not as all caps, so "V" capitalises the replacement
// instead of being refused the way "DC" is.
TEST(Abbreviations, SingleCapitalIsNotAllCaps) {
    const TypingEngine engine = engine_with({AbbreviationEntry::make("v", "vâng ạ")}, true, false);
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, "V"), "Vâng ạ");
    EXPECT_EQ(expand_at_word_end(engine, "V", "V"), "Vâng ạ");
}

// Capitalising uses full case mapping, so a leading "ß" becomes the two letters "SS". Only the
// first character changes, and the later "ß" stays as entered.
TEST(Abbreviations, FirstLetterUpperCasedWithFullMapping) {
    const TypingEngine engine =
        engine_with({AbbreviationEntry::make("st", "ßtraße"), AbbreviationEntry::make("e", "")}, true, false);
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, "St"), "SStraße");
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, "E"), "");
    // An empty replacement is an answer too: it replaces the word.
    EXPECT_EQ(expand_at_word_end(engine, "e", "e"), "");
}

// An engaged result comes back even when the replacement equals the shown word, so an answer does
// not by itself mean the text changes.
TEST(Abbreviations, AnswerEvenWhenEqualToTheShownWord) {
    const TypingEngine engine = engine_with({AbbreviationEntry::make("xin", "xin")}, true, true);
    EXPECT_EQ(expand_at_word_end(engine, "xin", "xin"), "xin");
}

// Entries are folded into the map by trigger, and the later one replaces the earlier; a disabled
// later entry therefore hides the enabled one instead of falling back to it.
TEST(Abbreviations, DisabledLaterEntryHidesTheEnabledOne) {
    AbbreviationEntry disabled = AbbreviationEntry::make("dc", "đi chơi");
    disabled.enabled = false;
    const TypingEngine engine = engine_with({AbbreviationEntry::make("dc", "đúng chưa"), disabled}, true, true);
    EXPECT_EQ(lookup_abbreviation(engine.abbreviation_map, "dc"), std::nullopt);
    EXPECT_EQ(expand_at_word_end(engine, "dc", "dc"), "được");  // auto-correct still answers
}

// One auto-correct row: the shown word, which is passed as the raw keys too, and the expected
// replacement or NOTHING.
struct AutoCorrectCase {
    const char* shown;
    const char* expanded;
};

class AutoCorrectOnly : public testing::TestWithParam<AutoCorrectCase> {};

TEST_P(AutoCorrectOnly, AbbreviationsOff) {
    const auto& c = GetParam();
    // The default list is still supplied with abbreviations switched off, so "vn" giving nothing
    // shows that the switch, not an empty list, silences them.
    const TypingEngine engine = engine_with(default_abbreviations(), false, true);
    EXPECT_EQ(expand_at_word_end(engine, c.shown, c.shown), maybe(c.expanded)) << c.shown;
}

// Auto-correct keeps a leading capital ("Ko" gives "Không") and gives nothing for "không" or for
// "vn", which only the abbreviation list holds.
INSTANTIATE_TEST_SUITE_P(Words, AutoCorrectOnly,
                         testing::Values(AutoCorrectCase{"ko", "không"}, AutoCorrectCase{"Ko", "Không"},
                                         AutoCorrectCase{"ntn", "như thế nào"}, AutoCorrectCase{"Ntn", "Như thế nào"},
                                         AutoCorrectCase{"viet", "việt"}, AutoCorrectCase{"Viet", "Việt"},
                                         AutoCorrectCase{"vn", NOTHING}, AutoCorrectCase{"không", NOTHING},
                                         AutoCorrectCase{"KO", NOTHING}));  // ALL CAPS raw keys skip auto-correct

// Called directly on the table, auto_correct does carry all caps into the replacement and trims
// surrounding spaces, so the all-caps refusal seen in the word-end rows comes from
// expand_at_word_end. A capital after the first letter ("kO") leaves the replacement lower case.
TEST(AutoCorrect, CaseOfTheWord) {
    const AutoCorrectMap map = auto_correct_table();
    EXPECT_EQ(auto_correct(map, "KO"), "KHÔNG");
    EXPECT_EQ(auto_correct(map, "NTN"), "NHƯ THẾ NÀO");
    EXPECT_EQ(auto_correct(map, "kO"), "không");
    EXPECT_EQ(auto_correct(map, "Ko"), "Không");
    EXPECT_EQ(auto_correct(map, " ko "), "không");
    EXPECT_EQ(auto_correct(map, "xin"), std::nullopt);
    EXPECT_EQ(auto_correct(map, ""), std::nullopt);
}

// With both switches off nothing is looked up, even for words that each table would answer.
TEST(WordEnd, BothSettingsOffGiveNothing) {
    const TypingEngine engine = engine_with(default_abbreviations(), false, false);
    for (const char* word : {"vn", "dc", "ko", "ntn", "Viet", "xin"}) {
        EXPECT_EQ(expand_at_word_end(engine, word, word), std::nullopt) << word;
    }
}

// The raw keys "vieetj" match the abbreviation although "việt" is shown; "tieeng" shown as "tiêng"
// finds nothing, while "tieng" shown as itself is corrected to "tiếng", because auto-correct looks
// only at the shown word.
TEST(WordEnd, AutoCorrectReadsTheShownWordAbbreviationsTheRawKeys) {
    const TypingEngine engine = engine_with({AbbreviationEntry::make("vieetj", "Việt Nam")}, true, true);
    EXPECT_EQ(expand_at_word_end(engine, "vieetj", "việt"), "Việt Nam");
    EXPECT_EQ(expand_at_word_end(engine, "tieeng", "tiêng"), std::nullopt);
    EXPECT_EQ(expand_at_word_end(engine, "tieng", "tieng"), "tiếng");
}

}  // namespace
}  // namespace quillon
