// The typing engine as the keyboard side sees it: the one header to include.
//
// Build and replace:  TypingEngine::create (settings)            typing_engine.h
// Per key:            process_key_into (out, engine, raw, prev_language, walk):
//                       the shown word, into the caller's reused buffer, with
//                       the walk of the word's keys kept by the caller
//                     process_key_into (out, engine, raw, prev_language)
//                     process_key (engine, raw, prev_language) -> shown word
//                     is_method_key (engine, c): a non-letter key that the
//                       input method uses (VNI digit, VIQR sign, Telex 2 bracket)
// On Backspace:       to_raw_keys (method, word)                 raw_keys.h
//                     eq_ignoring_tone (a, b)                    letter_fold.h
// At word end:        expand_at_word_end (engine, raw, shown)    word_end.h
//                     english_restore, word_language             english/
// All texts are UTF-8. The engine keeps nothing between calls: the answer
// for a raw-key string is what transforming the whole string gives. A caller
// that keeps a WordWalk with the current word has each key cost one step of
// the walk; without one, every call walks all the keys again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "abbreviation/word_end.h"
#include "english/english.h"
#include "telex/raw_keys.h"
#include "telex/typing_engine.h"
#include "telex/vowel_mark.h"
#include "telex/word_walk.h"
#include "vnsyllable/letter_fold.h"

namespace quillon {

// The word for the raw keys, before the short-English rules.
std::string transform_keys(InputMethod method, std::string_view raw, bool old_style, bool auto_english);

// The word to show for the raw keys of the current word, given the language
// of the previous word (which decides some short English words). Punctuation
// typed after a finished word (VIQR "." and "?" behind a consonant, a Telex 2
// bracket that fits no syllable) comes back appended to what the keys before
// it show, so the keyboard side sees a plain append. `out` is replaced; for
// words of up to 31 keys nothing is allocated once `out` has room for the
// answer.
void process_key_into(std::string& out, const TypingEngine& engine, std::string_view raw,
                      WordLanguage prev_word_language);

// The raw keys a walk has taken: those of a word of typing stay inside the
// record, so that a key is appended and compared with the next call's keys
// without asking a string for its storage; a longer run spills to the heap.
class WalkedKeys {
public:
    static constexpr std::size_t inline_capacity = 64;

    std::size_t size() const { return size_; }
    const char* data() const { return spilled_ ? spill_.data() : inline_.data(); }
    std::string_view view() const { return {data(), size_}; }
    void clear() {
        size_ = 0;
        spilled_ = false;
        spill_.clear();
    }
    // Keeps the first `count` bytes (at most size()).
    void shrink_to(std::size_t count) {
        size_ = count;
        if (spilled_) spill_.resize(count);
    }
    // Room for `count` bytes beyond the record's own.
    void reserve(std::size_t count) { spill_.reserve(count); }
    void push_back(char byte) {
        if (!spilled_ && size_ < inline_capacity) {
            inline_[size_++] = byte;
            return;
        }
        push_back_spilled(byte);
    }

private:
    void push_back_spilled(char byte);

    std::array<char, inline_capacity> inline_{};
    std::string spill_;
    std::size_t size_ = 0;
    bool spilled_ = false;
};

// What a walk was after a number of keys, enough to give it back from any
// later point of the same keys: its facts, and the characters of its word
// that later keys may still change (a later key changes only the last two
// characters of the word it finds, its first (đ), or, through a vowel mark,
// those of a word of at most MAX_MARK_WORD_LENGTH; and no key shortens the
// word).
struct WalkCheckpoint {
    WalkFacts facts;
    std::size_t length = 0;                             // of the word
    std::array<char32_t, MAX_MARK_WORD_LENGTH> head{};  // its first characters
    std::array<char32_t, 2> tail{};                     // its last two
};

// A checkpoint is taken after every CHECKPOINT_KEYS keys; the latest
// CHECKPOINTS are kept, which a Backspace or a few steps back reach.
inline constexpr std::size_t CHECKPOINT_KEYS = 16;
inline constexpr std::size_t CHECKPOINTS = 8;

// The walk of the current word's keys, kept by the caller between keys.
// When the raw keys of a call extend the keys walked (the word's next key),
// only the new keys are walked. When they share a beginning with them (a
// Backspace, or a word rebuilt on Backspace that differs in its last keys),
// the walk steps back to the checkpoint before the first key that differs
// and walks on from there: a cost that does not grow with the word. Any
// other raw keys (a new word, other settings, a step back beyond the
// checkpoints kept) start the walk again. The answer is the same either way.
struct WordWalk {
    WalkedKeys raw;           // the raw keys walked, as passed
    Word keys;                // the same, decoded
    WalkState state;          // after every key walked
    WalkState before_tail;    // before the keys typed as punctuation that end the keys, while some do
    bool extendable = false;  // the walk may go on: it matches its settings and `raw` decoded cleanly
    InputMethod method = InputMethod::Telex;
    bool auto_english = false;
    // The checkpoint after k keys sits at (k / CHECKPOINT_KEYS) % CHECKPOINTS
    // until a later one takes its place.
    std::array<WalkCheckpoint, CHECKPOINTS> checkpoints{};
};

// Empties the walk for a new word; its buffers keep their storage.
void reset_word_walk(WordWalk& walk);

// The shown word as above; `walk` holds the walk of the previous call's raw
// keys (or is reset) and is left holding this call's. Once a word is under
// way nothing is allocated while `out` and the walk's buffers have room.
void process_key_into(std::string& out, const TypingEngine& engine, std::string_view raw,
                      WordLanguage prev_word_language, WordWalk& walk);
// The same in a fresh string, which is all it allocates for such words.
std::string process_key(const TypingEngine& engine, std::string_view raw, WordLanguage prev_word_language);
bool is_method_key(const TypingEngine& engine, char32_t key);

}  // namespace quillon
