/*
 * Checks what TypingEngine::create derives from settings: an abbreviation map keyed by trimmed,
 * lower-cased trigger, an auto-correct map copied from AUTO_CORRECT_TABLE, and its own copy of the
 * settings. The text_case helpers behind the trimming and case folding are tested at the end with
 * full Unicode mappings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abbreviation/text_case.h"
#include "telex/typing_engine.h"

namespace quillon {
namespace {

// Collects keys in the map's iteration order; the expected lists below are in byte order, which
// that iteration must reproduce.
std::vector<std::string> keys_of(const AbbreviationMap& map) {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : map) keys.push_back(key);
    return keys;
}

TEST(EngineRecord, DefaultSettingsGiveTheDefaultMaps) {
    const TypingEngine engine = TypingEngine::create(default_settings());
    EXPECT_EQ(keys_of(engine.abbreviation_map), (std::vector<std::string>{"dc", "ko", "vn"}));
    // This size is a fixed count, unlike the next test, which compares against the table's own
    // size.
    EXPECT_EQ(engine.auto_correct_map.size(), 21u);
    EXPECT_EQ(engine.settings, default_settings());
}

TEST(EngineRecord, CarriesTheAutoCorrectTableExactly) {
    const AutoCorrectMap map = auto_correct_table();
    ASSERT_EQ(map.size(), AUTO_CORRECT_TABLE.size());
    for (const auto& [key, correction] : AUTO_CORRECT_TABLE) {
        ASSERT_TRUE(map.contains(key)) << key;
        EXPECT_EQ(map.at(std::string(key)), correction);
        // Every table key must already be lower case so that a case-folded word can find it.
        EXPECT_EQ(lower_text(key), key);
    }
    EXPECT_EQ(map.at("ntn"), "như thế nào");
    EXPECT_EQ(map.at("oy"), "rồi");
    EXPECT_EQ(map.at("kb"), "không biết");
    // Stored precomposed: "ờ" is one code point, three bytes.
    EXPECT_EQ(map.at("ng"), "ng\xc6\xb0\xe1\xbb\x9di");
}

TEST(EngineRecord, TriggersAreTrimmedAndLowerCased) {
    // Default-constructed settings, not default_settings, so only the four listed entries reach
    // the map.
    QuillonSettings settings;
    settings.abbreviations = {AbbreviationEntry::make("Vn  ", "Việt Nam"), AbbreviationEntry::make("", "nothing"),
                              AbbreviationEntry::make("\u3000ĐC\t", "được"),
                              AbbreviationEntry::make("STRASSE", "street")};
    const TypingEngine engine = TypingEngine::create(settings);
    // An empty trigger survives as the empty key, the ideographic space and the tab are trimmed,
    // and "ĐC" lower-cases to "đc".
    EXPECT_EQ(keys_of(engine.abbreviation_map), (std::vector<std::string>{"", "strasse", "vn", "đc"}));
    EXPECT_EQ(engine.abbreviation_map.at("vn").trigger, "Vn  ");  // the entry is kept as entered
}

TEST(EngineRecord, LaterTriggerWinsEvenWhenDisabled) {
    QuillonSettings settings;
    AbbreviationEntry disabled = AbbreviationEntry::make("DC", "đi chơi");
    disabled.enabled = false;
    // "DC" folds onto "dc" and "Ko" onto "ko", so four entries leave two keys, and the later entry
    // of each pair is stored whole, its disabled flag included.
    settings.abbreviations = {AbbreviationEntry::make("dc", "được"), disabled, AbbreviationEntry::make("ko", "không"),
                              AbbreviationEntry::make("Ko", "có")};
    const TypingEngine engine = TypingEngine::create(settings);
    ASSERT_EQ(engine.abbreviation_map.size(), 2u);
    EXPECT_EQ(engine.abbreviation_map.at("dc"), disabled);
    EXPECT_EQ(engine.abbreviation_map.at("ko").replacement, "có");
}

// Changing the settings after creation alters neither engine.settings nor the derived map, so the
// engine holds copies of what it was built from.
TEST(EngineRecord, SharesNothingWithItsSettings) {
    QuillonSettings settings = default_settings();
    const QuillonSettings before = settings;
    const TypingEngine engine = TypingEngine::create(settings);
    EXPECT_EQ(settings, before);
    settings.abbreviations.clear();
    settings.autoEnglish = !settings.autoEnglish;
    EXPECT_EQ(engine.settings, before);
    EXPECT_EQ(engine.abbreviation_map.size(), 3u);
}

// Case mapping can change length: "ß" upper-cases to "SS", "İ" lower-cases to "i" plus a combining
// dot, and upper_first turns the ligature "ﬁ" into two capitals. is_all_caps is false for a single
// letter, for a digit next to a capital and for the empty string.
TEST(TextCase, FullMappingsAndTrimming) {
    EXPECT_EQ(upper_text("straße không"), "STRASSE KHÔNG");
    EXPECT_EQ(lower_text("İĐƯỜNG"), "i\u0307đường");
    EXPECT_EQ(upper_first("ﬁx"), "FIx");
    EXPECT_EQ(upper_first(""), "");
    EXPECT_EQ(trim_text("\u00A0 vn\u3000\t"), "vn");
    EXPECT_EQ(trim_text(" \t "), "");
    EXPECT_TRUE(is_all_caps("VN"));
    EXPECT_TRUE(is_all_caps("ĐƯỢC"));
    EXPECT_FALSE(is_all_caps("V"));
    EXPECT_FALSE(is_all_caps("V1"));
    EXPECT_FALSE(is_all_caps(""));
}

}  // namespace
}  // namespace quillon
