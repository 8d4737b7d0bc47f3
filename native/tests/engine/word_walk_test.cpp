// The kept walk gives, key by key, the answer the whole-word walk gives for
// the same raw keys: on random key strings in every method and setting,
// with the keyboard side's Backspace rebuilds, keys taken back (which step
// the walk back) and new words in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "text/utf.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

// A small deterministic generator, the same on every platform.
class KeyDice {
public:
    explicit KeyDice(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((state_ >> 33) % n);
    }

private:
    std::uint64_t state_;
};

// Keys that the rules of each method act on, ordinary letters, capitals and
// characters beyond ASCII; the sign keys of every method go to every method.
constexpr std::string_view COMMON_KEYS[] = {
    "a", "e", "o", "u", "i", "y", "w", "d", "s", "f", "r", "x",    "j", "z", "q", "g", "n",
    "h", "c", "t", "p", "k", "b", "l", "m", "v", "A", "E", "O",    "U", "W", "D", "S", "Q",
    "G", "[", "]", "{", "}", "0", "1", "2", "3", "4", "5", "6",    "7", "8", "9", "'", "(",
    "*", "+", ".", "?", "^", "`", "~", "-", "ñ", "ư", "Ơ", "\xFF", "á", "Ữ", "đ", "ê", " ",
};
// Keys that make the method's own marks, drawn more often.
constexpr std::string_view METHOD_KEYS[][8] = {
    {"w", "s", "f", "r", "x", "j", "d", "z"},
    {"[", "]", "{", "}", "w", "s", "j", "d"},
    {"1", "2", "3", "5", "6", "7", "8", "9"},
    {".", "?", "^", "+", "(", "'", "`", "d"},
};

std::string random_key(KeyDice& dice, InputMethod method) {
    if (dice.below(3) == 0) return std::string(METHOD_KEYS[static_cast<int>(method)][dice.below(8)]);
    return std::string(COMMON_KEYS[dice.below(std::size(COMMON_KEYS))]);
}

TypingEngine engine_for(InputMethod method, bool auto_english, bool modern_tone_placement) {
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    settings.autoEnglish = auto_english;
    settings.modernTonePlacement = modern_tone_placement;
    return TypingEngine::create(std::move(settings));
}

// The letter codes and vowel bits the walk keeps are those of its word.
void expect_codes_of_word(const WalkState& state) {
    std::uint32_t vowels = 0;
    for (std::size_t i = 0; i < state.word.size() && i < MAX_SYLLABLE_LENGTH; ++i) {
        const LetterCode code = syllable_letter_code(state.word[i]);
        ASSERT_EQ(state.codes[i], code) << u32_to_utf8(state.word.view()) << " at " << i;
        vowels |= static_cast<std::uint32_t>(is_vowel_code(code)) << i;
    }
    ASSERT_EQ(state.vowel_codes, vowels) << u32_to_utf8(state.word.view());
}

// A walk that stepped back holds what a fresh walk of the same keys holds.
void expect_same_walk(const WalkState& stepped, const WalkState& fresh, std::string_view raw) {
    ASSERT_EQ(stepped.word, fresh.word) << raw;
    ASSERT_EQ(stepped.keys, fresh.keys) << raw;
    ASSERT_EQ(stepped.pending_tone, fresh.pending_tone) << raw;
    ASSERT_EQ(stepped.pending_key, fresh.pending_key) << raw;
    ASSERT_EQ(stepped.pending_index, fresh.pending_index) << raw;
    ASSERT_EQ(stepped.d_index, fresh.d_index) << raw;
    ASSERT_EQ(stepped.repeat_seen, fresh.repeat_seen) << raw;
    ASSERT_EQ(stepped.repeat_apart, fresh.repeat_apart) << raw;
    ASSERT_EQ(stepped.repeat_len, fresh.repeat_len) << raw;
    ASSERT_EQ(stepped.undone, fresh.undone) << raw;
    ASSERT_EQ(stepped.undo_index, fresh.undo_index) << raw;
    ASSERT_EQ(stepped.typed_u, fresh.typed_u) << raw;
    ASSERT_EQ(stepped.literal_tail_from, fresh.literal_tail_from) << raw;
    ASSERT_EQ(stepped.vowels, fresh.vowels) << raw;
    ASSERT_EQ(stepped.non_ascii, fresh.non_ascii) << raw;
    ASSERT_EQ(stepped.loose_vowels_after_undo, fresh.loose_vowels_after_undo) << raw;
    ASSERT_EQ(stepped.keys_not_printable, fresh.keys_not_printable) << raw;
    ASSERT_EQ(stepped.keys_not_letters, fresh.keys_not_letters) << raw;
    ASSERT_EQ(stepped.codes, fresh.codes) << raw;
    ASSERT_EQ(stepped.vowel_codes, fresh.vowel_codes) << raw;
}

TEST(WordWalk, KeyByKeyAnswersMatchTheWholeWordWalk) {
    constexpr WordLanguage LANGUAGES[] = {WORD_UNDECIDED, WORD_VIETNAMESE, WORD_ENGLISH};
    for (const InputMethod method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
        KeyDice dice(0x5eed0000 + static_cast<std::uint64_t>(method));
        WordWalk walk;
        std::string out;
        std::string fresh_out;
        for (int word = 0; word < 12000; ++word) {
            const TypingEngine engine = engine_for(method, dice.below(4) != 0, dice.below(2) != 0);
            const WordLanguage previous = LANGUAGES[dice.below(3)];
            std::string raw;
            // Now and then a word past the checkpoints a walk keeps.
            const std::size_t longest = dice.below(40) == 0 ? 300 : dice.below(5) == 0 ? 40 : 12;
            const std::size_t length = 1 + dice.below(longest);
            const bool ascii_only = dice.below(3) == 0;
            for (std::size_t k = 0; k < length; ++k) {
                switch (dice.below(15)) {
                    case 0:
                        // A byte less: a key less, or a character cut in two.
                        if (!raw.empty()) raw.pop_back();
                        break;
                    case 14:
                        // Some bytes less, as a held Backspace leaves.
                        raw.resize(raw.size() - std::min(raw.size(), dice.below(40)));
                        break;
                    case 1: {
                        // Backspace rebuild: the keys spelled back from the shown word.
                        const std::string shown = process_key(engine, raw, previous);
                        if (auto rebuilt = to_raw_keys(method, shown)) raw = *rebuilt;
                        break;
                    }
                    default: {
                        std::string key = random_key(dice, method);
                        // Keys beyond ASCII keep a walk from stepping back: some words have none.
                        while (ascii_only && static_cast<unsigned char>(key[0]) >= 0x80) key = random_key(dice, method);
                        raw += key;
                    }
                }
                process_key_into(out, engine, raw, previous, walk);
                ASSERT_EQ(out, process_key(engine, raw, previous))
                    << "method " << static_cast<int>(method) << " keys " << raw << " auto English "
                    << engine.settings.autoEnglish << " language " << static_cast<int>(previous);
                expect_codes_of_word(walk.state);
                expect_codes_of_word(walk.before_tail);
                WordWalk fresh;
                process_key_into(fresh_out, engine, raw, previous, fresh);
                expect_same_walk(walk.state, fresh.state, raw);
            }
            // A new word, or the next word going on with the walk of the last.
            if (dice.below(2) == 0) reset_word_walk(walk);
        }
    }
}

// Keys taken back from a long word, one at a time (a held Backspace) or
// many at once, leave the walk a fresh walk of the keys left makes, across
// the checkpoints the walk keeps and beyond them.
TEST(WordWalk, SteppingBackGivesTheWalkOfTheKeysLeft) {
    for (const InputMethod method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
        KeyDice dice(0xbac0000 + static_cast<std::uint64_t>(method));
        for (int word = 0; word < 14; ++word) {
            const TypingEngine engine = engine_for(method, word % 2 == 0, word % 3 == 0);
            std::string raw;
            if (word < 2) {
                // A key right behind a checkpoint marks the last letter, or the last two, of a long word.
                raw = std::string(31, 'b') + "aaoowwdd" + std::string(23, 'n') + "ee66a6";
            } else if (word < 4) {
                raw = std::string(30, 'b') + "uow" + std::string(29, 'b') + "uo7" + std::string(29, 'b') + "uo+";
            }
            while (raw.size() < 150) {
                const std::string key = random_key(dice, method);
                if (static_cast<unsigned char>(key[0]) < 0x80) raw += key;
            }
            WordWalk typed;
            std::string out;
            for (std::size_t keys = 1; keys <= raw.size(); ++keys) {
                process_key_into(out, engine, std::string_view(raw).substr(0, keys), WORD_UNDECIDED, typed);
            }
            WordWalk held = typed;
            for (std::size_t left = raw.size(); left-- > 0;) {
                const std::string_view keys = std::string_view(raw).substr(0, left);
                WordWalk fresh;
                std::string fresh_out;
                process_key_into(fresh_out, engine, keys, WORD_UNDECIDED, fresh);

                process_key_into(out, engine, keys, WORD_UNDECIDED, held);
                ASSERT_EQ(out, fresh_out) << "held Backspace, method " << static_cast<int>(method) << " keys " << keys;
                expect_same_walk(held.state, fresh.state, keys);

                WordWalk at_once = typed;
                process_key_into(out, engine, keys, WORD_UNDECIDED, at_once);
                ASSERT_EQ(out, fresh_out)
                    << "keys taken back at once, method " << static_cast<int>(method) << " keys " << keys;
                expect_same_walk(at_once.state, fresh.state, keys);
            }
        }
    }
}

}  // namespace
}  // namespace quillon
