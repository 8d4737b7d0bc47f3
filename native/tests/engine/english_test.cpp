/*
 * Tests the English-word detection that runs beside Vietnamese typing: the word lists,
 * is_english_word, the short-word classes, restoring the typed keys at word end, and the language
 * verdict for a finished word. The free functions take a flag or the raw and shown strings
 * directly. The last test checks that the engine overloads take only the autoEnglish setting from
 * the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "english/english.h"
#include "english/word_lists.h"
#include "settings/settings.h"
#include "telex/typing_engine.h"
#include "text/utf.h"

namespace quillon {
namespace {

TEST(EnglishWords, ListsHoldWhatTheyPromise) {
    // Counts the listed words that contain a letter pair; the fixed totals catch any word added to
    // or removed from those groups.
    const auto count_pair = [](std::string_view pair) {
        return std::count_if(ENGLISH_WORDS.begin(), ENGLISH_WORDS.end(),
                             [&](std::string_view w) { return w.find(pair) != w.npos; });
    };
    // embarrass holds both ss and rr and stands with the rr words.
    EXPECT_EQ(count_pair("ss"), 129 + 1);
    EXPECT_EQ(count_pair("ff"), 73);
    EXPECT_EQ(count_pair("rr"), 74);
    EXPECT_EQ(ENGLISH_WORDS.back(), "hajj");

    // The main list holds no duplicates, and the same set then checks that no short word is also
    // in the main list or in a second short list.
    std::set<std::string_view> seen(ENGLISH_WORDS.begin(), ENGLISH_WORDS.end());
    EXPECT_EQ(seen.size(), ENGLISH_WORDS.size());
    const auto check_short = [&](auto const& list) {
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        for (std::string_view w : list) {
            EXPECT_LE(w.size(), 5u) << w;
            EXPECT_TRUE(seen.insert(w).second) << w << " is in two lists";
        }
    };
    check_short(SHORT_ENGLISH_ALWAYS);
    check_short(SHORT_ENGLISH_UNLESS_VIETNAMESE);
    check_short(SHORT_ENGLISH_AFTER_ENGLISH);
}

TEST(EnglishWords, EveryListedWordIsEnglish) {
    // is_english_word takes UTF-32 text, so each UTF-8 word is converted first.
    for (std::string_view w : ENGLISH_WORDS) EXPECT_TRUE(is_english_word(utf8_to_u32(w))) << w;
}

TEST(EnglishWords, IsEnglishWord) {
    struct Case {
        const char* word;
        bool english;
    };
    // Case is ignored ("Address", "EXXON"), but "stressful", "hurriedly" and "affordably" are not
    // accepted, and a trailing space, a Vietnamese letter, the empty string and runs of s all give
    // false.
    const Case cases[] = {
        {"Address", true},     {"classes", true},     {"passing", true},
        {"arrived", true},     {"arrival", true},     {"arranging", true},
        {"arrangers", true},   {"hurries", true},     {"hurried", true},
        {"bossy", true},       {"differently", true}, {"offering", true},
        {"assessors", true},   {"Ferraris", true},    {"carrying", true},
        {"effectively", true}, {"officers", true},    {"hajj", true},
        {"EXXON", true},       {"stressful", false},  {"hurriedly", false},
        {"affordably", false}, {"s", false},          {"ss", false},
        {"", false},           {"việt", false},       {"transmissionsss", false},
        {"class ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_english_word(utf8_to_u32(c.word)), c.english) << c.word;
}

TEST(EnglishWords, ShortEnglishClass) {
    struct Case {
        const char* word;
        ShortEnglishClass short_class;
    };
    // 0, 1 and 2 are the short-word classes and 255 means none. Case is ignored ("WAS"), while an
    // apostrophe, a digit, an accented letter or a word longer than five letters gives 255.
    const Case cases[] = {
        {"was", 0},     {"WAS", 0},   {"www", 0},         {"this", 1},        {"If", 1},
        {"there", 2},   {"chaos", 2}, {"as", 2},          {"the", 255},       {"", 255},
        {"don't", 255}, {"x1", 255},  {"embarrass", 255}, {"assessors", 255}, {"wás", 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(short_english_class(c.word), c.short_class) << c.word;
    }
}

TEST(EnglishWords, EnglishRestoreAtWordEnd) {
    struct Case {
        const char* raw;
        const char* shown;
        std::optional<std::string> restored;
    };
    // The raw keys come back only when the shown word fails as Vietnamese, as "fõ" or "hàt" do.
    // The shown word is kept for a complete syllable, for a digit among the keys, for no vowel,
    // and for "tesst" shown as "test".
    const Case cases[] = {
        {"fox", "fõ", "fox"},              // f is no onset
        {"hatf", "hàt", "hatf"},           // a stop final with huyền
        {"vieetj", "việt", std::nullopt},  // a complete word
        {"xin", "xin", std::nullopt},
        {"d9i", "đi", std::nullopt},  // a digit: the keys were meant as marks
        {"w", "ư", std::nullopt},     // ư is complete
        {"dd", "đ", std::nullopt},    // no vowel
        {"tesst", "test", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(english_restore(true, c.raw, c.shown), c.restored) << c.raw;
        // With the flag false nothing is ever restored, whatever the strings.
        EXPECT_EQ(english_restore(false, c.raw, c.shown), std::nullopt) << c.raw;
    }
}

TEST(EnglishWords, WordLanguage) {
    struct Case {
        const char* raw;
        const char* shown;
        WordLanguage language;
    };
    // Both strings matter: "was" kept as typed is English but undecided once shown as "ứa"; "this"
    // stays undecided although it is a short English word; "việt" from "vieetj" is Vietnamese.
    const Case cases[] = {
        {"was", "was", WORD_ENGLISH},        {"was", "ứa", WORD_UNDECIDED},      {"this", "this", WORD_UNDECIDED},
        {"vieetj", "việt", WORD_VIETNAMESE}, {"a", "a", WORD_UNDECIDED},         {"xin", "xin", WORD_UNDECIDED},
        {"hello", "hello", WORD_ENGLISH},    {"ok", "ok", WORD_ENGLISH},         {"bcd", "bcd", WORD_UNDECIDED},
        {"tesst", "test", WORD_UNDECIDED},   {"h3llo", "h3llo", WORD_UNDECIDED}, {"", "", WORD_UNDECIDED},
    };
    for (const Case& c : cases) EXPECT_EQ(word_language(c.raw, c.shown), c.language) << c.raw;
}

// The two engines differ only in autoEnglish. english_restore follows it, but word_language gives
// the same verdict either way, so the language of words can be tracked even with restoring off.
TEST(EnglishWords, EngineEntryPointsReadOnlyAutoEnglish) {
    QuillonSettings settings = default_settings();
    settings.autoEnglish = true;
    const TypingEngine on = TypingEngine::create(settings);
    settings.autoEnglish = false;
    const TypingEngine off = TypingEngine::create(settings);

    EXPECT_EQ(english_restore(on, "fox", "fõ"), "fox");
    EXPECT_EQ(english_restore(off, "fox", "fõ"), std::nullopt);
    EXPECT_EQ(word_language(on, "was", "was"), WORD_ENGLISH);
    EXPECT_EQ(word_language(off, "was", "was"), WORD_ENGLISH);
}

}  // namespace
}  // namespace quillon
