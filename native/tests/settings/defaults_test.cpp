/*
 * Checks that default_settings builds a record whose switches are all on except startWithOs, with
 * three enabled default abbreviations, and that separate calls and clones share no storage. Whole
 * records are compared with operator==, so a change made in one copy must not show up in another.
 */
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace quillon {
namespace {

TEST(DefaultSettings, HoldTheDocumentedValues) {
    QuillonSettings s = default_settings();
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.inputMethod, InputMethod::Telex);
    EXPECT_EQ(s.outputEncoding, OutputEncoding::Unicode);
    EXPECT_EQ(s.hotkey.toggleLanguage, "Ctrl+Shift");
    EXPECT_EQ(s.osdPosition, "bottom-center");
    EXPECT_TRUE(s.excludedApps.empty());
    EXPECT_EQ(s.abbreviations, default_abbreviations());
}

TEST(DefaultSettings, OnlyStartWithOsIsOff) {
    QuillonSettings s = default_settings();
    const std::pair<const char*, bool> switches[] = {
        {"enabled", s.enabled},
        {"abbreviationsEnabled", s.abbreviationsEnabled},
        {"autoCorrect", s.autoCorrect},
        {"spellCheck", s.spellCheck},
        {"autoEnglish", s.autoEnglish},
        {"disableInGames", s.disableInGames},
        {"suggestions", s.suggestions},
        {"startWithOs", s.startWithOs},
        {"modernTonePlacement", s.modernTonePlacement},
        {"freeDKey", s.freeDKey},
        {"shorthandDEnabled", s.shorthandDEnabled},
        {"keepInvalidStateOnBackspace", s.keepInvalidStateOnBackspace},
        {"quickCalcEnabled", s.quickCalcEnabled},
        {"autoCapitalize", s.autoCapitalize},
    };
    for (const auto& [key, value] : switches) {
        // Each switch must be true unless its key is startWithOs, which must be false; streaming
        // the key makes a failure name the switch.
        EXPECT_EQ(value, std::string(key) != "startWithOs") << key;
    }
}

TEST(DefaultAbbreviations, AreVnDcKoEnabledAndPrecomposed) {
    struct Expected {
        const char* trigger;
        const char* replacement;
        std::size_t utf8_length;
    };
    // Byte lengths assume each Vietnamese letter is one precomposed code point: in "Việt Nam" the
    // ệ (U+1EC7) takes three UTF-8 bytes and the other seven characters one each, giving 10; a
    // decomposed form with a combining mark would be longer and fail the size check.
    const Expected expected[] = {
        {"vn", "Vi\u1EC7t Nam", 10},
        {"dc", "\u0111\u01B0\u1EE3c", 8},
        {"ko", "kh\u00F4ng", 6},
    };
    std::vector<AbbreviationEntry> list = default_abbreviations();
    // ASSERT stops the test on a size mismatch, so the indexed loop never reads past either array.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].trigger, expected[i].trigger);
        EXPECT_EQ(list[i].replacement, expected[i].replacement);
        EXPECT_EQ(list[i].replacement.size(), expected[i].utf8_length);
        EXPECT_TRUE(list[i].enabled);
    }
}

TEST(DefaultSettings, TwoCallsAreEqualAndShareNothing) {
    QuillonSettings first = default_settings();
    QuillonSettings second = default_settings();
    EXPECT_EQ(first, second);
    // Editing the second copy and then comparing the untouched first copy with a fresh call shows
    // that each call rebuilds the defaults rather than handing out shared state.
    second.abbreviations[0].replacement = "changed";
    second.hotkey.toggleLanguage = "Alt+Shift";
    EXPECT_EQ(first, default_settings());
}

TEST(QuillonSettingsClone, IsADeepCopy) {
    QuillonSettings source = default_settings();
    source.abbreviations.push_back(AbbreviationEntry::make("hn", "H\u00E0 N\u1ED9i"));
    source.abbreviations.push_back(AbbreviationEntry::make("tp", "th\u00E0nh ph\u1ED1"));
    source.excludedApps = {"code.exe", "vmware.exe"};
    // Three default entries plus two pushed ones give five.
    ASSERT_EQ(source.abbreviations.size(), 5u);

    QuillonSettings copy = source.clone();
    EXPECT_EQ(copy, source);
    copy.abbreviations.push_back(AbbreviationEntry::make("x", "y"));
    copy.excludedApps.push_back("game.exe");
    copy.abbreviations[0].trigger = "changed";
    // The source keeps its five entries, two apps and first trigger, so clone copied the vectors
    // and their strings instead of sharing them.
    EXPECT_EQ(source.abbreviations.size(), 5u);
    EXPECT_EQ(source.excludedApps.size(), 2u);
    EXPECT_EQ(source.abbreviations[0].trigger, "vn");
}

TEST(AbbreviationEntryMake, CopiesBothTextsAndEnables) {
    std::string trigger = "ko";
    AbbreviationEntry entry = AbbreviationEntry::make(trigger, "kh\u00F4ng");
    // Editing the caller's string after make must not reach the entry, so make keeps its own copy.
    trigger[0] = 'x';
    EXPECT_EQ(entry.trigger, "ko");
    EXPECT_TRUE(entry.enabled);
}

TEST(DefaultSettings, KeepUnusualTextsAsGiven) {
    // Empty, lowercase and "None" toggle texts must come back unchanged from clone; nothing
    // normalises or validates them.
    for (const char* hotkey : {"None", "", "ctrl+shift"}) {
        QuillonSettings s = default_settings();
        s.hotkey.toggleLanguage = hotkey;
        EXPECT_EQ(s.clone().hotkey.toggleLanguage, hotkey);
    }
}

}  // namespace
}  // namespace quillon
