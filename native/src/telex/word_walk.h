// The word walk: the raw keys of one word taken one at a time, each applied
// to the word built so far, and the end checks that decide what the word
// shows after its last key.
//
//   start_walk (state): a walk before its first key.
//   walk_key (state, method, auto_english, key): one more raw key.
//   may_type_literally (state, method, key): whether the key, walked next,
//     might type itself as punctuation behind the word (see literal_tail_from).
//   finish_word (state, keys, old_style, auto_english): the end checks, made
//     on the state's word in place; keys are the raw keys walked.
//   unfinish_word (state, finished): puts the word back as the walk left it,
//     so that the walk can go on with the next key.
// A walk depends on nothing but its keys: walking keys one call at a time
// or all at once leaves the same state. Each key costs a fixed amount of
// work whatever the length of the word; so do the end checks, apart from
// comparing the word with its keys and finding the vowel of a pending tone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "telex/key_action.h"
#include "vnsyllable/syllable.h"
#include "vnsyllable/tone_table.h"
#include "vnsyllable/word.h"

namespace quillon {

inline constexpr std::size_t NO_INDEX = static_cast<std::size_t>(-1);

// What a walk knows beside its word: plain values only, so that a new word
// starts from a fresh copy of them in a few moves (see start_walk).
struct WalkFacts {
    std::size_t keys = 0;  // raw keys walked

    // The tone placed after the last key.
    std::optional<Tone> pending_tone;
    // The tone action that set it: pressed again, the tone is dropped and the key typed.
    char32_t pending_key = NO_ACTION;
    // The raw key that set it: a repeat right behind it is a deliberate undo.
    std::size_t pending_index = NO_INDEX;
    // The raw key that made the first letter đ: a d key right behind it undoes the đ.
    std::size_t d_index = NO_INDEX;
    // A tone key was pressed again while its tone was pending: the keys may spell an English word.
    bool repeat_seen = false;
    // Such a repeat came later on a word that is no syllable: a mistyped word, given back as typed.
    bool repeat_apart = false;
    // The word's length right after the latest repeat on a syllable: a word of that length stays.
    std::size_t repeat_len = NO_INDEX;
    // A mark, a horn pair or đ was undone by its key again.
    bool undone = false;
    // Where the key of the latest undo went: a loose vowel behind it marks an English word.
    std::size_t undo_index = NO_INDEX;
    // Some raw key walked is u or U: a w on ư undoes the horn rather than the lone w.
    bool typed_u = false;
    // Where the trailing run of keys that typed themselves as punctuation
    // begins (VIQR "." and "?" behind a consonant, a Telex 2 bracket that
    // fits no syllable), or NO_INDEX: the word those keys follow is shown as
    // the keys before the run make it, with the run appended as typed.
    std::size_t literal_tail_from = NO_INDEX;

    // Counts kept in step with the word and the keys, so that no rule and no
    // end check needs a pass over them.
    std::size_t vowels = 0;                   // vowels in the word
    std::size_t non_ascii = 0;                // characters of the word at or above U+0080
    std::size_t loose_vowels_after_undo = 0;  // a e i o u y behind undo_index
    std::size_t keys_not_printable = 0;       // raw keys outside U+0021..U+007E
    std::size_t keys_not_letters = 0;         // raw keys that are no ASCII letter

    // The letter codes of the word's first MAX_SYLLABLE_LENGTH characters,
    // bit i of vowel_codes set when character i is a vowel: validity reads
    // them instead of folding the word again (a longer word is no syllable).
    std::array<LetterCode, MAX_SYLLABLE_LENGTH> codes{};
    std::uint32_t vowel_codes = 0;

    // Whether the word is a syllable or the start of one, once asked, until the word changes.
    bool validity_known = false;
    bool valid = false;
};

struct WalkState : WalkFacts {
    Word word;  // the word so far, before the end checks
    // The word's UTF-8, kept for the kept walk's answer (see sync_word_text):
    // `text` holds the characters before text_chars as they were when it was
    // written; those from stale_from on may have changed since.
    std::string text;
    std::size_t text_chars = 0;
    std::size_t stale_from = 0;
};

// What the end checks did to a walk's word: at most two characters changed
// (the ư of a final ươ, the toned vowel), or the raw keys shown instead.
struct FinishedWord {
    struct Change {
        std::size_t index;
        char32_t before;
        bool retoned;  // only the tone changed
    };
    // Only the first change_count are written: a key's answer does not
    // clear the others first.
    std::array<Change, 2> changes;
    std::size_t change_count = 0;
    bool gives_back_raw_keys = false;
    bool word_is_keys = false;  // the finished word holds the keys walked, character for character
    bool validity_known = false;
    bool valid = false;
};

void start_walk(WalkState& state);
void walk_key(WalkState& state, InputMethod method, bool auto_english, char32_t key);
bool may_type_literally_in_method(const WalkState& state, InputMethod method, char32_t key);
// Asked before every key: only VIQR "." and "?" and the Telex 2 brackets type
// themselves, so other keys answer without a call.
inline bool may_type_literally(const WalkState& state, InputMethod method, char32_t key) {
    if (method == InputMethod::Viqr)
        return (key == U'.' || key == U'?') && may_type_literally_in_method(state, method, key);
    return method == InputMethod::Telex2 && may_type_literally_in_method(state, method, key);
}
FinishedWord finish_word(WalkState& state, std::u32string_view keys, bool old_style, bool auto_english);
void unfinish_word(WalkState& state, const FinishedWord& finished);

}  // namespace quillon
