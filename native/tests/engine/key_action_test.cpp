/*
 * Tests the key tables behind each input method and the reverse path from words back to keys.
 * key_action maps a key to the Telex-style action it stands for, and to_raw_keys spells a finished
 * word as the keys one method would type. The round-trip tests feed those keys through
 * transform_keys and require the original word back. They run over a word list and over every
 * complete syllable built from ONSETS, RHYMES and each tone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "telex/key_action.h"
#include "telex/raw_keys.h"
#include "telex/tone_position.h"
#include "text/utf.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

// Zero stands for "no action" so every row fits one char32_t column; value_or maps key_action's
// empty optional onto it.
constexpr char32_t NONE = 0;

struct KeyCase {
    InputMethod method;
    char32_t key;
    char32_t action;  // NONE: the key is an ordinary character
};

class KeyAction : public testing::TestWithParam<KeyCase> {};

// The failure message names the method and prints the key in hex.
TEST_P(KeyAction, SampleOfEachTable) {
    const auto& c = GetParam();
    const auto action = key_action(c.method, c.key);
    EXPECT_EQ(action.value_or(NONE), c.action)
        << input_method_name(c.method) << " key U+" << std::hex << static_cast<unsigned>(c.key);
}

// Capitals fold to the lower-case action ("S" gives "s", "Ñ" gives "ñ"), the VNI digits map to the
// tone and mark actions, and Telex 2 folds braces onto brackets. VIQR maps its punctuation to the
// same actions. "©" and "×" have no action in Telex, and plain letters have none in VNI or VIQR,
// except "d" in VIQR.
INSTANTIATE_TEST_SUITE_P(
    Methods, KeyAction,
    testing::Values(KeyCase{InputMethod::Telex, U'a', U'a'}, KeyCase{InputMethod::Telex, U'S', U's'},
                    KeyCase{InputMethod::Telex, U'w', U'w'}, KeyCase{InputMethod::Telex, U'D', U'd'},
                    KeyCase{InputMethod::Telex, U'5', NONE}, KeyCase{InputMethod::Telex, U'[', NONE},
                    KeyCase{InputMethod::Telex, U'Ñ', U'ñ'}, KeyCase{InputMethod::Telex, U'Ư', U'ư'},
                    KeyCase{InputMethod::Telex, U'ª', U'ª'}, KeyCase{InputMethod::Telex, U'©', NONE},
                    KeyCase{InputMethod::Telex, U'×', NONE}, KeyCase{InputMethod::Telex2, U'[', U'['},
                    KeyCase{InputMethod::Telex2, U'{', U'['}, KeyCase{InputMethod::Telex2, U']', U']'},
                    KeyCase{InputMethod::Telex2, U'}', U']'}, KeyCase{InputMethod::Telex2, U'|', NONE},
                    KeyCase{InputMethod::Telex2, U'\\', NONE}, KeyCase{InputMethod::Telex2, U'F', U'f'},
                    KeyCase{InputMethod::Telex2, U'7', NONE}, KeyCase{InputMethod::Vni, U'0', U'z'},
                    KeyCase{InputMethod::Vni, U'1', U's'}, KeyCase{InputMethod::Vni, U'2', U'f'},
                    KeyCase{InputMethod::Vni, U'3', U'r'}, KeyCase{InputMethod::Vni, U'4', U'x'},
                    KeyCase{InputMethod::Vni, U'5', U'j'}, KeyCase{InputMethod::Vni, U'6', U'^'},
                    KeyCase{InputMethod::Vni, U'7', U'+'}, KeyCase{InputMethod::Vni, U'8', U'('},
                    KeyCase{InputMethod::Vni, U'9', U'-'}, KeyCase{InputMethod::Vni, U'a', NONE},
                    KeyCase{InputMethod::Vni, U'd', NONE}, KeyCase{InputMethod::Vni, U'w', NONE},
                    KeyCase{InputMethod::Viqr, U'\'', U's'}, KeyCase{InputMethod::Viqr, U'(', U'('},
                    KeyCase{InputMethod::Viqr, U'*', U'+'}, KeyCase{InputMethod::Viqr, U'+', U'+'},
                    KeyCase{InputMethod::Viqr, U'.', U'j'}, KeyCase{InputMethod::Viqr, U'?', U'r'},
                    KeyCase{InputMethod::Viqr, U'^', U'^'}, KeyCase{InputMethod::Viqr, U'`', U'f'},
                    KeyCase{InputMethod::Viqr, U'~', U'x'}, KeyCase{InputMethod::Viqr, U'D', U'd'},
                    KeyCase{InputMethod::Viqr, U'd', U'd'}, KeyCase{InputMethod::Viqr, U'a', NONE},
                    KeyCase{InputMethod::Viqr, U'w', NONE}, KeyCase{InputMethod::Viqr, U'&', NONE},
                    KeyCase{InputMethod::Viqr, U')', NONE}, KeyCase{InputMethod::Viqr, U'\x7F', NONE}));

// An input method outside the enum yields neither an action nor a key spelling.
TEST(KeyAction, UnknownMethodGivesNothing) {
    EXPECT_EQ(key_action(static_cast<InputMethod>(9), U'a'), std::nullopt);
    EXPECT_EQ(to_raw_keys(static_cast<InputMethod>(9), "a"), std::nullopt);
}

TEST(KeyAction, ToneActions) {
    EXPECT_EQ(tone_of_action(U'f'), TONE_HUYEN);
    EXPECT_EQ(tone_of_action(U'j'), TONE_NANG);
    // The action "z", which VNI's 0 maps to, carries no tone.
    EXPECT_EQ(tone_of_action(U'z'), std::nullopt);
}

// Telex and Telex 2 are both checked against one column, so they must spell these words
// identically.
struct RawKeysCase {
    const char* word;
    const char* telex;  // telex and telex2
    const char* vni;
    const char* viqr;
};

class RawKeys : public testing::TestWithParam<RawKeysCase> {};

TEST_P(RawKeys, SpellsTheWordInEachMethod) {
    const auto& c = GetParam();
    EXPECT_EQ(to_raw_keys(InputMethod::Telex, c.word), c.telex);
    EXPECT_EQ(to_raw_keys(InputMethod::Telex2, c.word), c.telex);
    EXPECT_EQ(to_raw_keys(InputMethod::Vni, c.word), c.vni);
    EXPECT_EQ(to_raw_keys(InputMethod::Viqr, c.word), c.viqr);
}

// Case is kept key by key ("VIEETj" keeps the tone key lower case), đ becomes a doubled d in Telex
// and VIQR and "d9" in VNI, and the empty word spells as empty keys.
INSTANTIATE_TEST_SUITE_P(Words, RawKeys,
                         testing::Values(RawKeysCase{"việt", "vieetj", "vie6t5", "vie^.t"},
                                         RawKeysCase{"VIỆT", "VIEETj", "VIE6T5", "VIE^.T"},
                                         RawKeysCase{"Đường", "DDuwowngf", "D9u7o7ng2", "DDu+o+`ng"},
                                         RawKeysCase{"hòa", "hoaf", "hoa2", "ho`a"},
                                         RawKeysCase{"khoảng", "khoangr", "khoang3", "khoa?ng"},
                                         RawKeysCase{"ăn", "awn", "a8n", "a(n"}, RawKeysCase{"ĂN", "AWN", "A8N", "A(N"},
                                         RawKeysCase{"", "", "", ""},
                                         // Only the last tone counts at the end; VIQR writes each behind its vowel.
                                         RawKeysCase{"áà", "aaf", "aa2", "a'a`"}));

TEST(RawKeys, WordsTheMethodsCannotType) {
    // Digits, spaces, punctuation, letters foreign to Vietnamese and hyphens make to_raw_keys give
    // nothing in all four methods, even "?", which is a VIQR key.
    for (const char* word : {"a1", "hi there", "what?", "niño", "việt-nam"}) {
        for (auto method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
            EXPECT_EQ(to_raw_keys(method, word), std::nullopt) << word << " " << input_method_name(method);
        }
    }
}

// Every word typed back from its keys comes out as itself, and the syllable
// checks agree on it. Tone placement follows the old style here (hòa, thủy).
TEST(RawKeys, RoundTripThroughTheTransformation) {
    // transform_keys gets true as its third argument throughout, and both values of the
    // auto-English flag must give the same word back.
    const char* words[] = {"việt",  "VIỆT",   "Đường", "hòa",  "thủy", "khoảng", "ăn",    "nghiêng", "thương", "người",
                           "quyết", "giường", "gì",    "huệ",  "quê",  "cát",    "thích", "khuya",   "ngoẻo",  "xòe",
                           "Tiếng", "ĐI",     "ươi",   "tiên", "được", "quơ",    "mưa",   "a"};
    for (const char* text : words) {
        const std::u32string word = utf8_to_u32(text);
        for (auto method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
            const auto keys = to_raw_keys(method, text);
            ASSERT_TRUE(keys) << text;
            for (bool auto_english : {false, true}) {
                const std::string back = transform_keys(method, *keys, true, auto_english);
                EXPECT_EQ(back, text) << input_method_name(method) << " " << *keys;
                EXPECT_EQ(is_complete_word(utf8_to_u32(back)), is_complete_word(word)) << text;
                EXPECT_EQ(is_valid_syllable(utf8_to_u32(back)), is_valid_syllable(word)) << text;
            }
        }
    }
}

// Every complete syllable, in both tone styles and with and without the
// English rules, types back as itself from its keys. Telex spells a plain
// double o and a breve after u as typed, and those keys mean ô and the horn
// pair ưa there, so rhymes with oo, ôô or (after any onset but q) uă are the
// known exceptions of Telex and Telex 2.
TEST(RawKeys, EveryCompleteSyllableTypesBackAsItself) {
    std::vector<std::string_view> onsets(ONSETS.begin(), ONSETS.end());
    // The empty onset is added so that rhymes standing alone are generated as well.
    onsets.push_back("");
    // Counts the complete words tested, so the final check fails if far fewer are generated, for
    // example when ONSETS or RHYMES shrink.
    std::size_t words = 0;
    for (bool old_style : {false, true}) {
        for (std::string_view onset : onsets) {
            for (std::string_view rhyme : RHYMES) {
                // Computed once for each onset and rhyme pair, and applied only to Telex and Telex
                // 2.
                const bool telex_spells_otherwise = rhyme.find("oo") != rhyme.npos || rhyme.find("ôô") != rhyme.npos ||
                                                    (rhyme.starts_with("uă") && onset != "q");
                // Tone -1 is the untoned word; 0 up to TONE_COUNT minus one are the Tone values.
                for (int tone = -1; tone < static_cast<int>(TONE_COUNT); ++tone) {
                    std::u32string letters = utf8_to_u32(std::string(onset) + std::string(rhyme));
                    if (tone >= 0) {
                        // tone_position picks the vowel that takes the mark in the chosen style,
                        // and that letter is folded to its plain form and rebuilt with the tone;
                        // toned_letter must succeed for every letter chosen this way.
                        const auto at = tone_position(letters, old_style);
                        ASSERT_TRUE(at) << onset << rhyme;
                        letters[*at] = *toned_letter(fold_letter(letters[*at]), static_cast<Tone>(tone));
                    }
                    // Combinations that are not complete words are skipped, not failed.
                    if (!is_complete_word(letters)) continue;
                    ++words;
                    const std::string word = u32_to_utf8(letters);
                    for (auto method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
                        const bool telex = method == InputMethod::Telex || method == InputMethod::Telex2;
                        if (telex && telex_spells_otherwise) continue;
                        const auto keys = to_raw_keys(method, word);
                        ASSERT_TRUE(keys) << word;
                        // Both auto-English settings must return the word, so no generated
                        // syllable's keys may be kept as typed as English.
                        for (bool auto_english : {false, true}) {
                            EXPECT_EQ(transform_keys(method, *keys, old_style, auto_english), word)
                                << input_method_name(method) << " " << *keys;
                        }
                    }
                }
            }
        }
    }
    // A lower bound, not an exact count, so the test fails only when generation shrinks below it.
    EXPECT_GT(words, 10000u);
}

}  // namespace
}  // namespace quillon
