#include "telex/word_walk.h"

#include <type_traits>

#include "telex/walk_rules.h"

namespace quillon {

using walk_rules::is_insert_action;
using walk_rules::is_viqr_punctuation;
using walk_rules::Walk;

static_assert(std::is_trivially_copyable_v<WalkFacts>, "a new word resets the facts by a plain copy");

void start_walk(WalkState& state) {
    // Emptying the word and its text keeps the storage a long word made.
    state.word.clear();
    state.text.clear();
    state.text_chars = 0;
    state.stale_from = 0;
    // Copied from a constant rather than built afresh, which the compiler
    // does by clearing a temporary first.
    static constexpr WalkFacts FRESH{};
    static_cast<WalkFacts&>(state) = FRESH;
}

void walk_key(WalkState& state, InputMethod method, bool auto_english, char32_t key) {
    Walk(state, method, auto_english).type_key(key);
}

bool may_type_literally_in_method(const WalkState& state, InputMethod method, char32_t key) {
    switch (method) {
        case InputMethod::Viqr: return is_viqr_punctuation(state, method, key);
        case InputMethod::Telex2: return is_insert_action(action_of_key(method, key));
        default: return false;
    }
}

// The end checks read no input method.
FinishedWord finish_word(WalkState& state, std::u32string_view keys, bool old_style, bool auto_english) {
    return Walk(state, InputMethod::Telex, auto_english).finish(keys, old_style);
}

void unfinish_word(WalkState& state, const FinishedWord& finished) {
    Walk(state, InputMethod::Telex, false).unfinish(finished);
}

}  // namespace quillon
