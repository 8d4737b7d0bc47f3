// A Backspace costs what changes, not the word's length: the word's keys
// come from a spelling kept character by character. Each answer must be the
// one the whole word gives: the keys to_raw_keys spells for the whole word,
// and the word a Backspace leaves as reading it back from the screen leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "encoding/output_encoding.h"
#include "keyboard/hook_state.h"
#include "keyboard/key_decision.h"
#include "keyboard/output_action.h"
#include "keyboard/toned_chars.h"
#include "keyboard/word_spelling.h"
#include "platform/input_codes.h"
#include "support/heap_counter.h"
#include "telex/engine.h"
#include "text/utf.h"
#include "typist.h"

namespace quillon {
namespace {

using testing::KEY_BACKSPACE;
using testing::key_down_for;
using testing::KEY_ESCAPE;

// The keys spelled for the word's first `count` characters, or none where
// the spelling has no keys for them.
std::optional<std::string> spelled_keys(const SpelledWord& spelled, std::size_t count) {
    std::string keys;
    if (!spelled_keys_of(spelled, count, keys)) return std::nullopt;
    return keys;
}

TEST(WordSpelling, KeysOfEveryBeginningAreThoseOfTheWholeWordSpelled) {
    const std::vector<std::string> words = {"tiếng",    "Việt", "ĐƯỜNG", "hòa",   "ngoẠi",      "thủy", "xoè",
                                            "hoà bình", "a1b",  "ươn",   "ñandu", "người Việt", "ẩẩẩẩ"};
    for (const InputMethod method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
        for (const std::string& word : words) {
            SpelledWord spelled;
            spell_rest(spelled, method, word);
            const std::u32string chars = utf8_to_u32(word);
            ASSERT_EQ(spelled.chars.size(), chars.size());
            for (std::size_t count = 1; count <= chars.size(); ++count) {
                const std::string beginning = u32_to_utf8(chars.substr(0, count));
                ASSERT_EQ(spelled_keys(spelled, count), to_raw_keys(method, beginning)) << beginning;
            }
            // Kept to a beginning and spelled on in other letters, as the screen changes.
            keep_spelled_chars(spelled, 2);
            const std::string changed = u32_to_utf8(chars.substr(0, 2)) + "ưở";
            spell_rest(spelled, method, changed);
            ASSERT_EQ(spelled_keys(spelled, 4), to_raw_keys(method, changed)) << changed;
        }
    }
}

// What a Backspace leaves, worked out from the word on screen as a whole:
// read back from the screen less its last character, spelled into keys, and
// kept when the engine shows it again.
struct WordAfterBackspace {
    std::string raw_keys;
    std::string engine_output;
    std::string on_screen;
};

WordAfterBackspace read_back_after_backspace(const HookState& state) {
    WordAfterBackspace after;
    const std::string_view shortened = without_last_char(state.word.on_screen);
    const auto decoded = decode_output(shortened, state.settings.outputEncoding);
    if (!decoded || decoded->empty()) return after;
    const auto raw = to_raw_keys(state.settings.inputMethod, *decoded);
    if (!raw) return WordAfterBackspace{};
    const std::string shown = process_key(state.engine, *raw, state.word_context.prev_word_language);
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
                QuillonSettings settings =
                    testing::settings_for(static_cast<InputMethod>(method), static_cast<OutputEncoding>(encoding));
                settings.autoEnglish = auto_english;
                HookState state = HookState::create(std::move(settings), ModifiersHeld{});
                std::mt19937 random(static_cast<unsigned>(100 * method + 10 * encoding + auto_english));
                std::string keys_typed;
                for (int k = 0; k < 4000; ++k) {
                    const KeyDown key = random_key(random);
                    keys_typed += key.vk == vk::back ? std::string("{BS}") : std::string(1, static_cast<char>(key.ch));
                    const bool inside_word =
                        key.vk == vk::back && !state.word.raw_keys.empty() && state.word.on_screen_chars != 0;
                    const WordAfterBackspace expected =
                        inside_word ? read_back_after_backspace(state) : WordAfterBackspace{};
                    decide_key(state, key);
                    if (inside_word) {
                        ++backspaces_in_words;
                        ASSERT_EQ(state.word.raw_keys, expected.raw_keys) << keys_typed;
                        ASSERT_EQ(state.word.engine_output, expected.engine_output) << keys_typed;
                        ASSERT_EQ(state.word.on_screen, expected.on_screen) << keys_typed;
                        ASSERT_EQ(state.word.on_screen_chars, count_scalar_values(expected.on_screen)) << keys_typed;
                    }
                    ASSERT_EQ(state.word.on_screen_chars, count_scalar_values(state.word.on_screen)) << keys_typed;
                    if (state.settings.outputEncoding != OutputEncoding::Unicode || state.word.on_screen.empty())
                        continue;
                    // The characters spelled begin the word; spelled on, they give its keys.
                    SpelledWord spelled = state.word.spelled;
                    spell_rest(spelled, state.settings.inputMethod, state.word.on_screen);
                    ASSERT_EQ(spelled.chars.size(), state.word.on_screen_chars) << keys_typed;
                    ASSERT_EQ(spelled_keys(spelled, spelled.chars.size()),
                              to_raw_keys(state.settings.inputMethod, state.word.on_screen))
                        << keys_typed;
                }
            }
        }
    }
    EXPECT_GT(backspaces_in_words, 20000u);
}

// Once the word's buffers have their size, neither a Backspace in a long
// word and its key again nor a held mark key takes heap memory.
TEST(BackspaceSteps, LongWordsTakeNoHeapMemoryKeyByKey) {
    QuillonSettings settings = default_settings();
    settings.autoEnglish = false;
    HookState state = HookState::create(std::move(settings), ModifiersHeld{});
    state.capitals.capitalize_next = false;
    const KeyDown backspace = key_down_for(KEY_BACKSPACE);
    const std::string word = "nghiengthuongbinhlam";
    for (int k = 0; k < 1024; ++k) decide_key(state, key_down_for(word[k % word.size()]));
    const KeyDown again = key_down_for(word[1023 % word.size()]);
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

    const KeyDown escape = key_down_for(KEY_ESCAPE);
    decide_key(state, escape);
    for (int k = 0; k < 2048; ++k) decide_key(state, key_down_for('w'));
    decide_key(state, escape);
    for (int k = 0; k < 1024; ++k) decide_key(state, key_down_for('w'));
    before = heap_allocations.load();
    for (int k = 0; k < 512; ++k) decide_key(state, key_down_for('w'));
    EXPECT_EQ(heap_allocations.load() - before, 0);
    EXPECT_EQ(state.word.raw_keys.size(), 1536u);

    // Telex s held behind "ba" puts the tone on and off at every key, so each
    // key retypes the word behind the a: the hook hands each text back, and
    // the next retype writes into its room.
    const auto held_s = [&] {
        KeyVerdict verdict = decide_key(state, key_down_for('s'));
        EXPECT_EQ(verdict.kind, KeyVerdict::Kind::type_action);
        hand_back_action_text(std::move(verdict.action.text));
    };
    decide_key(state, escape);
    decide_key(state, key_down_for('b'));
    decide_key(state, key_down_for('a'));
    for (int k = 0; k < 1024; ++k) held_s();
    before = heap_allocations.load();
    for (int k = 0; k < 64; ++k) held_s();
    EXPECT_EQ(heap_allocations.load() - before, 0);
}

}  // namespace
}  // namespace quillon
