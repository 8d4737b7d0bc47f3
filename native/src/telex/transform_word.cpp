#include "telex/transform_word.h"

#include "telex/word_walk.h"

namespace quillon {

std::size_t transform_word(InputMethod method, std::u32string_view raw, Word& word, bool old_style, bool auto_english) {
    WalkState walk;
    for (char32_t key : raw) walk_key(walk, method, auto_english, key);
    const std::size_t literal_from = walk.literal_tail_from;
    if (literal_from == NO_INDEX) {
        const FinishedWord finished = finish_word(walk, raw, old_style, auto_english);
        word.assign(finished.gives_back_raw_keys ? raw : walk.word.view());
        return raw.size();
    }
    // Punctuation typed after a word leaves the word as it was: the keys
    // before it decide the word alone, and the punctuation is appended.
    // The keys before the run end in no such key, so this recurses once.
    transform_word(method, raw.substr(0, literal_from), word, old_style, auto_english);
    word.append(raw.substr(literal_from));
    return literal_from;
}

}  // namespace quillon
