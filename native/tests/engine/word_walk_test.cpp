// The kept walk gives, key by key, the answer the whole-word walk gives for
// the same raw keys: on random key strings in every method and setting,
// with the keyboard side's Backspace rebuilds and new words in between.
#include <gtest/gtest.h>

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
    "a", "e", "o", "u", "i", "y", "w", "d", "s", "f", "r", "x", "j", "z", "q", "g", "n", "h",
    "c", "t", "p", "k", "b", "l", "m", "v", "A", "E", "O", "U", "W", "D", "S", "Q", "G",
    "[", "]", "{", "}", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "'", "(", "*",
    "+", ".", "?", "^", "`", "~", "-", "ñ", "ư", "Ơ", "\xFF", "á", "Ữ", "đ", "ê", " ",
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

TEST(WordWalk, KeyByKeyAnswersMatchTheWholeWordWalk) {
    constexpr WordLanguage LANGUAGES[] = {WORD_UNDECIDED, WORD_VIETNAMESE, WORD_ENGLISH};
    for (const InputMethod method : {InputMethod::Telex, InputMethod::Telex2, InputMethod::Vni, InputMethod::Viqr}) {
        KeyDice dice(0x5eed0000 + static_cast<std::uint64_t>(method));
        WordWalk walk;
        std::string out;
        for (int word = 0; word < 12000; ++word) {
            const TypingEngine engine = engine_for(method, dice.below(4) != 0, dice.below(2) != 0);
            const WordLanguage previous = LANGUAGES[dice.below(3)];
            std::string raw;
            const std::size_t length = 1 + dice.below(dice.below(5) == 0 ? 40 : 12);
            for (std::size_t k = 0; k < length; ++k) {
                switch (dice.below(14)) {
                    case 0:
                        // A byte less: a key less, or a character cut in two.
                        if (!raw.empty()) raw.pop_back();
                        break;
                    case 1: {
                        // Backspace rebuild: the keys spelled back from the shown word.
                        const std::string shown = process_key(engine, raw, previous);
                        if (auto rebuilt = to_raw_keys(method, shown)) raw = *rebuilt;
                        break;
                    }
                    default:
                        raw += random_key(dice, method);
                }
                process_key_into(out, engine, raw, previous, walk);
                ASSERT_EQ(out, process_key(engine, raw, previous))
                    << "method " << static_cast<int>(method) << " keys " << raw << " auto English "
                    << engine.settings.autoEnglish << " language " << static_cast<int>(previous);
                expect_codes_of_word(walk.state);
                expect_codes_of_word(walk.before_tail);
            }
            // A new word, or the next word going on with the walk of the last.
            if (dice.below(2) == 0) reset_word_walk(walk);
        }
    }
}

}  // namespace
}  // namespace quillon
