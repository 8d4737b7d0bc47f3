// A Backspace and a change of the word on screen cost what changes, not the
// word's length: the word's keys come from a spelling kept character by
// character, and the screen's change from comparing bytes. Each answer must
// be the one the whole word gives: the diff of the characters compared one by
// one, the keys to_raw_keys spells for the whole word, and the word a
// Backspace leaves as reading it back from the screen leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "encoding/output_encoding.h"
#include "keyboard/composition.h"
#include "keyboard/hook_state.h"
#include "keyboard/key_decision.h"
#include "keyboard/output_action.h"
#include "keyboard/toned_chars.h"
#include "keyboard/word_spelling.h"
#include "platform/input_codes.h"
#include "support/heap_counter.h"
#include "telex/engine.h"
#include "text/utf.h"

namespace quillon {
namespace {

struct DiffCase {
    const char* old_text;
    const char* new_text;
};

class WordScreenDiffTable : public ::testing::TestWithParam<DiffCase> {};

// Each case as it stands (a short word is compared from its start) and
// behind a long beginning both texts share (where the bytes part is found).
TEST_P(WordScreenDiffTable, AnswersAsTheDiffCharacterByCharacter) {
    const DiffCase& c = GetParam();
    for (const std::string shared : {"", "nghiêngnghiêngnghiêngnghiêng"}) {
        const std::string old_text = shared + c.old_text;
        const std::string new_text = shared + c.new_text;
        const std::uint64_t old_chars = count_scalar_values(old_text);
        std::string text;
        const std::uint64_t backspaces = word_screen_diff_into(old_text, old_chars, new_text, text);
        EXPECT_EQ((ScreenDiff{backspaces, text}), screen_diff(old_text, old_chars, new_text))
            << old_text << " -> " << new_text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, WordScreenDiffTable,
    ::testing::Values(
        DiffCase{"việt", "viết"}, DiffCase{"a", "â"}, DiffCase{"aa", "aa"}, DiffCase{"", "không"},
        DiffCase{"không", ""}, DiffCase{"ko", "không"}, DiffCase{"ViÖt", "ViÕt"}, DiffCase{"Vieät", "Vieát"},
        DiffCase{"vie\u0323\u0302t", "vie\u0302\u0301t"}, DiffCase{"xin", "xi"},
        // Characters that share their first bytes: ạ (E1 BA A1) and ả (E1 BA A3).
        DiffCase{"baạ", "baả"}, DiffCase{"đa", "da"}, DiffCase{"dad", "dađ"},
        DiffCase{"bassssssssssssssssss", "básssssssssssssssss"},
        // Different malformed sequences read as the same character, U+FFFD.
        DiffCase{"ab\xC0\x80" "c", "ab\xEF\xBF\xBD" "c"}, DiffCase{"a\x80\x80", "a\x80"},
        DiffCase{"\xE1\xBA", "\xE1\xBA\xA1"}));

// Random texts of letters, marked letters and malformed bytes, mostly
// sharing a long beginning.
TEST(WordScreenDiff, SeededTextsAnswerAsTheDiffCharacterByCharacter) {
    const std::vector<std::string> pieces = {"a", "b", "ư", "ơ", "ạ", "ả", "ế", "\xC0\x80", "\xEF\xBF\xBD",
                                             "\x80", "\xE1\xBA", "\xF0\x9F\x98\x80", "#"};
    std::mt19937 random(27);
    auto random_text = [&](std::size_t pieces_count) {
        std::string text;
        for (std::size_t i = 0; i < pieces_count; ++i) text += pieces[random() % pieces.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string shared = random_text(random() % 40);
        const std::string old_text = shared + random_text(random() % 4);
        const std::string new_text = shared + random_text(random() % 4);
        const std::uint64_t old_chars = count_scalar_values(old_text);
        std::string text;
        const std::uint64_t backspaces = word_screen_diff_into(old_text, old_chars, new_text, text);
        ASSERT_EQ((ScreenDiff{backspaces, text}), screen_diff(old_text, old_chars, new_text))
            << old_text << " -> " << new_text;
    }
}

TEST(WordSpelling, KeysOfEveryBeginningAreThoseOfTheWholeWordSpelled) {
    const std::vector<std::string> words = {"tiếng", "Việt", "ĐƯỜNG", "hòa", "ngoẠi", "thủy", "xoè",
                                            "hoà bình", "a1b", "ươn", "ñandu", "người Việt", "ẩẩẩẩ"};
    for (const InputMethod method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
        for (const std::string& word : words) {
            SpelledWord spelled;
            spell_rest(spelled, method, word);
            const std::u32string chars = utf8_to_u32(word);
            ASSERT_EQ(spelled.chars.size(), chars.size());
            std::string keys;
            for (std::size_t count = 1; count <= chars.size(); ++count) {
                const std::string beginning = u32_to_utf8(chars.substr(0, count));
                const auto expected = to_raw_keys(method, beginning);
                const bool spelled_out = spelled_keys_of(spelled, count, keys);
                ASSERT_EQ(spelled_out, expected.has_value()) << beginning;
                if (expected) {
                    EXPECT_EQ(keys, *expected) << beginning;
                }
            }
            // Kept to a beginning and spelled on in other letters, as the screen changes.
            keep_spelled_chars(spelled, 2);
            const std::string changed = u32_to_utf8(chars.substr(0, 2)) + "ưở";
            spell_rest(spelled, method, changed);
            const auto expected = to_raw_keys(method, changed);
            ASSERT_EQ(spelled_keys_of(spelled, 4, keys), expected.has_value()) << changed;
            if (expected) {
                EXPECT_EQ(keys, *expected) << changed;
            }
        }
    }
}

// What a Backspace leaves, worked out from the word on screen as a whole:
// read back from the screen less its last character, spelled into keys, and
// kept when the engine shows it again.
struct WordAfterBackspace {
    bool kept = false;
    std::string raw_keys;
    std::string engine_output;
    std::string on_screen;
};

WordAfterBackspace read_back_after_backspace(const HookState& state) {
    WordAfterBackspace after;
    const std::string_view shortened = without_last_char(state.word.on_screen);
    const auto decoded = decode_output(shortened, state.settings.outputEncoding);
    if (!decoded) return after;
    after.kept = true;
    if (decoded->empty()) return after;
    const auto raw = to_raw_keys(state.settings.inputMethod, *decoded);
    if (!raw) return WordAfterBackspace{};
    const std::string shown = process_key(state.engine, *raw, state.prev_word_language);
    if (!eq_ignoring_tone(shown, *decoded) || count_toned_chars(shown) != count_toned_chars(*decoded)) {
        return WordAfterBackspace{};
    }
    after.raw_keys = *raw;
    after.engine_output = *decoded;
    after.on_screen = std::string(shortened);
    return after;
}

KeyDown random_key(std::mt19937& random) {
    static const std::string letters = "abcdeghiklmnopqrstuvxyAEOWDSFRXJwwddssaeo";
    static const std::string others = "0123456789[]{}.?'`^+(~";
    KeyDown key;
    const unsigned roll = random() % 100;
    if (roll < 2) {
        key.vk = vk::space;
        key.ch = ' ';
    } else if (roll < 22) {
        key.vk = vk::back;
        key.ch = 0x08;
    } else if (roll < 26) {
        key.vk = 0xBA;
        key.ch = others[random() % others.size()];
    } else {
        const char c = letters[random() % letters.size()];
        key.vk = static_cast<std::uint16_t>(c >= 'a' ? c - 'a' + 'A' : c);
        key.ch = c;
    }
    return key;
}

// In every input method and output encoding, with automatic English on and
// off: seeded keys, a fifth of them Backspaces. Each Backspace inside a word
// leaves it as reading the screen back leaves it, and in Unicode output the
// kept spelling always begins that of the whole word on screen.
TEST(BackspaceSteps, SeededKeysLeaveTheWordAsReadingTheScreenBack) {
    std::uint64_t backspaces_in_words = 0;
    for (int method = 0; method < 4; ++method) {
        for (int encoding = 0; encoding < 6; ++encoding) {
            for (const bool auto_english : {false, true}) {
                QuillonSettings settings = default_settings();
                settings.inputMethod = static_cast<InputMethod>(method);
                settings.outputEncoding = static_cast<OutputEncoding>(encoding);
                settings.autoEnglish = auto_english;
                HookState state = HookState::create(std::move(settings), ModifiersHeld{});
                std::mt19937 random(static_cast<unsigned>(100 * method + 10 * encoding + auto_english));
                std::string keys_typed;
                for (int k = 0; k < 4000; ++k) {
                    const KeyDown key = random_key(random);
                    keys_typed += key.vk == vk::back ? std::string("{BS}") : std::string(1, static_cast<char>(key.ch));
                    const bool inside_word =
                        key.vk == vk::back && !state.word.raw_keys.empty() && state.word.on_screen_chars != 0;
                    const WordAfterBackspace expected = inside_word ? read_back_after_backspace(state) : WordAfterBackspace{};
                    decide_key(state, key);
                    if (inside_word) {
                        ++backspaces_in_words;
                        ASSERT_EQ(state.word.raw_keys, expected.raw_keys) << keys_typed;
                        ASSERT_EQ(state.word.engine_output, expected.engine_output) << keys_typed;
                        ASSERT_EQ(state.word.on_screen, expected.on_screen) << keys_typed;
                        ASSERT_EQ(state.word.on_screen_chars, count_scalar_values(expected.on_screen)) << keys_typed;
                    }
                    ASSERT_EQ(state.word.on_screen_chars, count_scalar_values(state.word.on_screen)) << keys_typed;
                    if (state.settings.outputEncoding != OutputEncoding::Unicode || state.word.on_screen.empty()) continue;
                    // The characters spelled begin the word; spelled on, they give its keys.
                    SpelledWord spelled = state.word.spelled;
                    spell_rest(spelled, state.settings.inputMethod, state.word.on_screen);
                    ASSERT_EQ(spelled.chars.size(), state.word.on_screen_chars) << keys_typed;
                    std::string spelled_keys;
                    const auto expected_keys = to_raw_keys(state.settings.inputMethod, state.word.on_screen);
                    ASSERT_EQ(spelled_keys_of(spelled, spelled.chars.size(), spelled_keys), expected_keys.has_value())
                        << keys_typed;
                    if (expected_keys) {
                        ASSERT_EQ(spelled_keys, *expected_keys) << keys_typed;
                    }
                }
            }
        }
    }
    EXPECT_GT(backspaces_in_words, 20000u);
}

KeyDown letter_key(char c) {
    KeyDown key;
    key.vk = static_cast<std::uint16_t>(c - 'a' + 'A');
    key.ch = c;
    return key;
}

// Once the word's buffers have their size, neither a Backspace in a long
// word and its key again nor a held mark key takes heap memory.
TEST(BackspaceSteps, LongWordsTakeNoHeapMemoryKeyByKey) {
    QuillonSettings settings = default_settings();
    settings.autoEnglish = false;
    HookState state = HookState::create(std::move(settings), ModifiersHeld{});
    state.capitals.capitalize_next = false;
    KeyDown backspace;
    backspace.vk = vk::back;
    backspace.ch = 0x08;
    const std::string word = "nghiengthuongbinhlam";
    for (int k = 0; k < 1024; ++k) decide_key(state, letter_key(word[k % word.size()]));
    const KeyDown again = letter_key(word[1023 % word.size()]);
    for (int round = 0; round < 2; ++round) {
        decide_key(state, backspace);
        decide_key(state, again);
    }
    const std::string raw_keys = state.word.raw_keys;
    long before = heap_allocations.load();
    for (int round = 0; round < 100; ++round) {
        decide_key(state, backspace);
        decide_key(state, again);
    }
    EXPECT_EQ(heap_allocations.load() - before, 0);
    EXPECT_EQ(state.word.raw_keys, raw_keys);
    EXPECT_GT(raw_keys.size(), 1000u);

    KeyDown escape;
    escape.vk = vk::escape;
    decide_key(state, escape);
    for (int k = 0; k < 2048; ++k) decide_key(state, letter_key('w'));
    decide_key(state, escape);
    for (int k = 0; k < 1024; ++k) decide_key(state, letter_key('w'));
    before = heap_allocations.load();
    for (int k = 0; k < 512; ++k) decide_key(state, letter_key('w'));
    EXPECT_EQ(heap_allocations.load() - before, 0);
    EXPECT_EQ(state.word.raw_keys.size(), 1536u);

    // Telex s held behind "ba" puts the tone on and off at every key, so each
    // key retypes the word behind the a: the hook hands each text back, and
    // the next retype writes into its room.
    const auto held_s = [&] {
        KeyVerdict verdict = decide_key(state, letter_key('s'));
        EXPECT_EQ(verdict.kind, KeyVerdict::Kind::type_action);
        hand_back_action_text(std::move(verdict.action.text));
    };
    decide_key(state, escape);
    decide_key(state, letter_key('b'));
    decide_key(state, letter_key('a'));
    for (int k = 0; k < 1024; ++k) held_s();
    before = heap_allocations.load();
    for (int k = 0; k < 64; ++k) held_s();
    EXPECT_EQ(heap_allocations.load() - before, 0);
}

}  // namespace
}  // namespace quillon
