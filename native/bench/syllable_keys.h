// The words both typing programs type: every Vietnamese syllable there is,
// spelled into its keys in one input method (typing_bench times them,
// typing_keys counts their instructions).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "telex/tone_position.h"
#include "text/utf.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"
#include "vnsyllable/tone_table.h"

namespace quillon {

// `word` with `tone` on the vowel that carries it, or the word as it is.
inline std::u32string with_tone(std::u32string word, Tone tone) {
    const auto position = tone_position(word, false);
    if (!position) return word;
    if (const auto toned = toned_letter(word[*position], tone)) word[*position] = *toned;
    return word;
}

// Every complete syllable made of an onset (or none), a rhyme and one of the
// six tones: the words of the language as far as the syllable rules know it.
inline const std::vector<std::string>& all_syllables() {
    static const std::vector<std::string> syllables = [] {
        std::vector<std::string> words;
        std::vector<std::string_view> onsets(ONSETS.begin(), ONSETS.end());
        onsets.push_back("");
        for (std::string_view onset : onsets) {
            for (std::string_view rhyme : RHYMES) {
                const std::u32string level = utf8_to_u32(std::string(onset) + std::string(rhyme));
                for (int tone = -1; tone < static_cast<int>(TONE_COUNT); ++tone) {
                    const std::u32string word = tone < 0 ? level : with_tone(level, static_cast<Tone>(tone));
                    if (is_complete_word(word)) words.push_back(u32_to_utf8(word));
                }
            }
        }
        return words;
    }();
    return syllables;
}

inline std::vector<std::string> syllable_keys(InputMethod method) {
    std::vector<std::string> keys;
    for (const std::string& word : all_syllables()) {
        if (auto raw = to_raw_keys(method, word)) keys.push_back(*raw);
    }
    return keys;
}

// A word of `letters` keys: the syllables' keys one after another, as a
// word typed without spaces.
inline std::string word_of_letters(InputMethod method, std::size_t letters) {
    std::string raw;
    for (const std::string& word : syllable_keys(method)) {
        if (raw.size() >= letters) break;
        raw += word;
    }
    raw.resize(letters);
    return raw;
}

}  // namespace quillon
