// The rules of one key and the end checks, on a walk's state: the word
// walk's insides (see word_walk.h), in a header so that the engine's kept
// walk runs them inline, key step, end checks and all, without a call for
// each.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "english/english.h"
#include "telex/key_action.h"
#include "telex/tone_position.h"
#include "telex/vowel_mark.h"
#include "telex/word_walk.h"
#include "text/chars.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"

namespace quillon::walk_rules {

// The default rule changes at most the last two characters of the word or
// appends one, so the length and the last two characters are all a roll-back
// needs to give the word back exactly, however long it is.
struct Snapshot {
    std::size_t length = 0;
    std::array<char32_t, 2> tail{};
    bool validity_known = false;
    bool valid = false;
};

inline bool is_printable_ascii(char32_t c) { return c >= 0x21 && c <= 0x7E; }

constexpr bool is_tone_action(char32_t action) { return tone_of_action(action).has_value(); }

constexpr bool is_horn_action(char32_t action) { return action == ACTION_W || action == ACTION_HORN; }

constexpr bool is_d_action(char32_t action) { return action == ACTION_D || action == ACTION_STROKE; }

constexpr bool is_doubled_vowel_action(char32_t action) {
    return action == ACTION_A || action == ACTION_E || action == ACTION_O;
}

constexpr bool is_insert_action(char32_t action) {
    return action == ACTION_INSERT_O_HORN || action == ACTION_INSERT_U_HORN;
}

// The actions that the default rule does more with than typing the key.
constexpr bool marks_or_inserts(char32_t action) {
    switch (action) {
        case ACTION_A:
        case ACTION_E:
        case ACTION_O:
        case ACTION_W:
        case ACTION_D:
        case ACTION_CIRCUMFLEX:
        case ACTION_BREVE:
        case ACTION_HORN:
        case ACTION_STROKE:
        case ACTION_INSERT_O_HORN:
        case ACTION_INSERT_U_HORN: return true;
        default: return false;
    }
}

// Which rule an action goes to, looked up once a key rather than asked of
// the action rule by rule (every action is an ASCII character).
enum class RuleOf : std::uint8_t { Append, D, Tone, ClearTone, Default };

inline constexpr std::array<RuleOf, 0x80> RULE_OF_ACTION = [] {
    std::array<RuleOf, 0x80> table{};
    for (char32_t action = 0; action < 0x80; ++action) {
        if (is_d_action(action)) {
            table[action] = RuleOf::D;
        } else if (is_tone_action(action)) {
            table[action] = RuleOf::Tone;
        } else if (action == ACTION_CLEAR_TONE) {
            table[action] = RuleOf::ClearTone;
        } else if (marks_or_inserts(action)) {
            table[action] = RuleOf::Default;
        }
    }
    return table;
}();

inline RuleOf rule_of(char32_t action) { return action < 0x80 ? RULE_OF_ACTION[action] : RuleOf::Append; }

// VIQR "." and "?" are tones only behind a vowel; elsewhere they are punctuation.
inline bool is_viqr_punctuation(const WalkState& state, InputMethod method, char32_t key) {
    if (method != InputMethod::Viqr || (key != U'.' && key != U'?')) return false;
    const std::size_t size = state.word.size();
    if (size == 0) return true;
    // The walk keeps which of the first letters are vowels.
    if (size <= MAX_SYLLABLE_LENGTH) return (state.vowel_codes >> (size - 1) & 1) == 0;
    return !is_vowel(state.word.back());
}

inline bool is_loose_vowel(char32_t c) {
    const char32_t lower = to_lower_vn(c);
    return lower == U'a' || lower == U'e' || lower == U'i' || lower == U'o' || lower == U'u' || lower == U'y';
}

// The letter a mark undo leaves behind.
inline char32_t base_letter(char32_t folded) {
    switch (folded) {
        case U'â':
        case U'ă': return U'a';
        case U'ê': return U'e';
        case U'ô':
        case U'ơ': return U'o';
        case U'ư': return U'u';
        case U'đ': return U'd';
        default: return folded;
    }
}

// What a mark key does to the last letter of the word.
enum class MarkUndo {
    Undo,        // the key takes the mark off and types itself
    LoneW,       // the ư a lone w made goes back to w
    HornPairs,   // the key may put the horn on u a or u o
    LastLetter,  // the key may mark the last letter or another vowel
};

inline MarkUndo mark_undo_of(char32_t last, char32_t action, InputMethod method, bool typed_u) {
    switch (last) {
        case U'â':
            if (action == ACTION_A || action == ACTION_CIRCUMFLEX) return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ê':
            if (action == ACTION_E || action == ACTION_CIRCUMFLEX) return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ô':
            if (action == ACTION_O || action == ACTION_CIRCUMFLEX) return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ă':
            if (action == ACTION_BREVE || action == ACTION_W) return MarkUndo::Undo;
            return action == ACTION_HORN ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'đ':
            if (is_d_action(action)) return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ơ': return is_horn_action(action) ? MarkUndo::Undo : MarkUndo::LastLetter;
        case U'ư':
            if (action == ACTION_HORN) return MarkUndo::Undo;
            if (action != ACTION_W) return MarkUndo::LastLetter;
            if (typed_u) return MarkUndo::Undo;
            // Only Telex makes ư from a lone w; in Telex 2 the ư came from a
            // bracket, which a w must not turn into a letter.
            return method == InputMethod::Telex ? MarkUndo::LoneW : MarkUndo::LastLetter;
        default: return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
    }
}

// The marked letter that a key makes of the last letter: a vowel mark, or
// the stroke that makes đ of d.
inline std::optional<char32_t> last_letter_mark(char32_t last, char32_t action) {
    if (last == U'd') return is_d_action(action) ? std::optional(U'đ') : std::nullopt;
    return marked_letter(action, last);
}

// The rules of one key and the end checks, on a walk's state.
class Walk {
public:
    Walk(WalkState& state, InputMethod method, bool auto_english)
        : s_(state), method_(method), auto_english_(auto_english) {}

    [[gnu::always_inline]] void type_key(char32_t key) {
        const std::size_t i = s_.keys;
        typed_literally_ = false;
        apply_key(i, key);
        if (!typed_literally_) {
            s_.literal_tail_from = NO_INDEX;
        } else if (s_.literal_tail_from == NO_INDEX) {
            s_.literal_tail_from = i;
        }
        // Most keys are letters, which are printable: one test counts them.
        if (!is_ascii_letter(key)) {
            ++s_.keys_not_letters;
            if (!is_printable_ascii(key)) ++s_.keys_not_printable;
        } else if (key == U'u' || key == U'U') {
            s_.typed_u = true;
        }
        s_.keys = i + 1;
    }

    [[gnu::always_inline]] FinishedWord finish(std::u32string_view keys, bool old_style) {
        FinishedWord finished;
        finished.validity_known = s_.validity_known;
        finished.valid = s_.valid;
        open_final_uo(finished);
        place_tone(finished, old_style);
        // A word with a letter beyond ASCII is not keys that are all printable ASCII.
        finished.word_is_keys = (s_.non_ascii == 0 || s_.keys_not_printable != 0) && same_chars(s_.word.view(), keys);
        finished.gives_back_raw_keys = auto_english_ && gives_back_raw_keys(keys, finished.word_is_keys);
        return finished;
    }

    void unfinish(const FinishedWord& finished) {
        for (std::size_t k = finished.change_count; k-- > 0;) {
            const FinishedWord::Change& change = finished.changes[k];
            if (change.retoned) {
                retone(change.index, change.before);
            } else {
                put(change.index, change.before);
            }
        }
        s_.validity_known = finished.validity_known;
        s_.valid = finished.valid;
    }

private:
    // --- the word, with its counts kept in step ------------------------------

    std::size_t size() const { return s_.word.size(); }
    char32_t fold_at(std::size_t i) const { return fold_letter(s_.word[i]); }
    char32_t last_fold() const { return fold_at(size() - 1); }
    // Whether character i folds to `letter`, a letter of the tables: the
    // code kept for it answers without folding the character again.
    [[gnu::always_inline]] bool letter_at_is(std::size_t i, char32_t letter) const {
        if (i < MAX_SYLLABLE_LENGTH) return s_.codes[i] == letter_code(letter);
        return fold_at(i) == letter;
    }
    // Whether the word ends in the two letters `first` and `second`. Asked on
    // every key: a word of a syllable's length reads both codes kept at once,
    // without the branches on each that the processor would often mistake.
    [[gnu::always_inline]] bool ends_in(char32_t first, char32_t second) const {
        const std::size_t n = size();
        if (n - 2 <= MAX_SYLLABLE_LENGTH - 2) {
            const unsigned pair = unsigned{s_.codes[n - 2]} << 8 | s_.codes[n - 1];
            return pair == (unsigned{letter_code(first)} << 8 | letter_code(second));
        }
        return n >= 2 && letter_at_is(n - 1, second) && letter_at_is(n - 2, first);
    }
    bool holds_vowel() const { return s_.vowels > 0; }

    bool valid() {
        if (!s_.validity_known) {
            s_.valid = size() <= MAX_SYLLABLE_LENGTH &&
                       is_valid_syllable_codes(std::span<const LetterCode>(s_.codes.data(), size()), s_.vowel_codes);
            s_.validity_known = true;
        }
        return s_.valid;
    }

    // Counts character `c` in at index i.
    [[gnu::always_inline]] void count_in(std::size_t i, char32_t c) {
        const LetterCode code = syllable_letter_code(c);
        const bool vowel = is_vowel_code(code);
        if (i < MAX_SYLLABLE_LENGTH) {
            s_.codes[i] = code;
            s_.vowel_codes |= std::uint32_t{vowel} << i;
        }
        s_.vowels += vowel ? 1 : 0;
        s_.non_ascii += c >= 0x80 ? 1 : 0;
        if (i > s_.undo_index && is_loose_vowel(c)) ++s_.loose_vowels_after_undo;
    }

    // Counts character `c` out of index i, where count_in put it.
    void count_out(std::size_t i, char32_t c) {
        bool vowel = false;
        if (i < MAX_SYLLABLE_LENGTH) {
            vowel = (s_.vowel_codes >> i & 1) != 0;
            s_.vowel_codes &= ~(std::uint32_t{1} << i);
        } else {
            vowel = is_vowel_code(syllable_letter_code(c));
        }
        s_.vowels -= vowel ? 1 : 0;
        s_.non_ascii -= c >= 0x80 ? 1 : 0;
        if (i > s_.undo_index && is_loose_vowel(c)) --s_.loose_vowels_after_undo;
    }

    // After a mark written straight into the word (a word of at most 16 characters).
    void recount() {
        s_.vowels = 0;
        s_.vowel_codes = 0;
        s_.non_ascii = 0;
        s_.loose_vowels_after_undo = 0;
        for (std::size_t i = 0; i < size(); ++i) count_in(i, s_.word[i]);
        s_.validity_known = false;
    }

    void put(std::size_t i, char32_t c) {
        char32_t& slot = s_.word[i];
        count_out(i, slot);
        slot = c;
        s_.stale_from = std::min(s_.stale_from, i);
        count_in(i, c);
        s_.validity_known = false;
    }
    // `letter` is one of the lower-case letters of the rules.
    void put_in_case(std::size_t i, char32_t letter) { put(i, lower_letter_in_case_of(letter, s_.word[i])); }

    // Every key that types itself comes here: kept inline, it costs no call.
    [[gnu::always_inline]] void append(char32_t c) {
        s_.word.push_back(c);
        count_in(size() - 1, c);
        s_.validity_known = false;
    }

    void drop_last() {
        count_out(size() - 1, s_.word.back());
        s_.word.resize(size() - 1);
        s_.stale_from = std::min(s_.stale_from, size());
        s_.validity_known = false;
    }

    void append_undoing_key(char32_t key) {
        append(key);
        s_.undone = true;
        s_.undo_index = size() - 1;
        s_.loose_vowels_after_undo = 0;
    }

    Snapshot take_snapshot() const {
        Snapshot snapshot{size(), {}, s_.validity_known, s_.valid};
        for (std::size_t k = 0; k < 2 && k < size(); ++k) {
            snapshot.tail[k] = s_.word[size() - 1 - k];
        }
        return snapshot;
    }

    void restore(const Snapshot& snapshot) {
        while (size() > snapshot.length) drop_last();
        for (std::size_t k = 0; k < 2 && k < size(); ++k) {
            put(size() - 1 - k, snapshot.tail[k]);
        }
        s_.validity_known = snapshot.validity_known;
        s_.valid = snapshot.valid;
    }

    // Whether the word ends in the vowel of a doubled-vowel action, plain or
    // with its circumflex (a or â for the a key).
    bool last_is_own_vowel(char32_t action) const {
        if (s_.word.empty()) return false;
        const char32_t last = last_fold();
        return last == action || last == marked_letter(action, action);
    }

    bool mark(char32_t action) {
        // Only a vowel takes a mark: a word of consonants is left alone
        // before its validity is asked.
        if (action == NO_ACTION || !holds_vowel()) return false;
        // A doubled vowel never marks a word that is already a syllable;
        // the validity known here spares apply_mark finding that out again.
        const bool doubled_vowel = action == ACTION_A || action == ACTION_E || action == ACTION_O;
        if (doubled_vowel && valid()) return false;
        if (!apply_mark(s_.word.span(), action)) return false;
        s_.stale_from = 0;
        recount();
        return true;
    }

    // --- one key --------------------------------------------------------------

    [[gnu::always_inline]] void apply_key(std::size_t i, char32_t key) {
        char32_t action = action_of_key(method_, key);
        if (method_ == InputMethod::Viqr && is_viqr_punctuation(s_, method_, key)) {
            action = NO_ACTION;
            typed_literally_ = true;
        }

        complete_uo(action, key);

        // Most keys: the default rule would type them as they are. Asked
        // apart from the other rules, it is a branch the processor foresees,
        // where a jump through the table of the switch is often mistaken.
        const RuleOf rule = rule_of(action);
        if (rule == RuleOf::Append) return append(key);
        switch (rule) {
            case RuleOf::D: return d_rule(i, key, action);
            case RuleOf::Tone: return tone_rule(i, key, action);
            case RuleOf::ClearTone: return clear_rule(key);
            case RuleOf::Append: return append(key);
            case RuleOf::Default: return default_rule(key, action);
        }
    }

    // ưo followed by anything but a horn key or another o is ươ.
    [[gnu::always_inline]] void complete_uo(char32_t action, char32_t key) {
        // Few words end in ưo: that is asked first, and not at all of a word
        // all ASCII.
        if (s_.non_ascii == 0 || !ends_in(U'ư', U'o') || is_horn_action(action) || to_lower_vn(key) == U'o') return;
        put_in_case(size() - 1, U'ơ');
    }

    // A d key makes the first letter đ wherever it comes, when the word keeps
    // a syllable (or, for the VNI key, had none to keep).
    void d_rule(std::size_t i, char32_t key, char32_t action) {
        if (size() < 2) return default_rule(key, action);
        if (s_.d_index != NO_INDEX && i == s_.d_index + 1) {
            put_in_case(0, U'd');
            s_.d_index = NO_INDEX;
            append_undoing_key(key);
            return;
        }
        if (!holds_vowel() || to_lower_vn(s_.word[0]) != U'd') return default_rule(key, action);
        // No longer word is a syllable, with đ or without: only the VNI key
        // makes its đ, and the word need not try it (a held d costs no
        // change at its start).
        if (size() > MAX_SYLLABLE_LENGTH && action != ACTION_STROKE) return default_rule(key, action);
        const bool before = valid();
        put_in_case(0, U'đ');
        const bool after = valid();
        if ((action == ACTION_STROKE && !before) || after) {
            s_.d_index = i;
            return;
        }
        put_in_case(0, U'd');
        default_rule(key, action);
    }

    void tone_rule(std::size_t i, char32_t key, char32_t action) {
        if (!holds_vowel()) return append(key);
        if (s_.pending_key == action) {
            const bool was_valid = valid();
            append(key);
            if (was_valid) {
                s_.repeat_len = size();
            } else {
                s_.repeat_apart = s_.repeat_apart || i != s_.pending_index + 1;
            }
            s_.repeat_seen = true;
            clear_pending();
            return;
        }
        if (auto_english_ && !valid()) return append(key);
        s_.pending_tone = tone_of_action(action);
        s_.pending_key = action;
        s_.pending_index = i;
    }

    void clear_rule(char32_t key) {
        if (s_.pending_tone) return clear_pending();
        append(key);
    }

    void clear_pending() {
        s_.pending_tone.reset();
        s_.pending_key = NO_ACTION;
    }

    void default_rule(char32_t key, char32_t action) {
        // A key that neither marks nor inserts a letter types itself.
        if (!marks_or_inserts(action)) return append(key);
        // Most a e o keys follow another letter than their own vowel: no undo
        // and no mark of the last letter applies, so the key marks an earlier
        // vowel or types itself, without the rules on the last letter.
        if (is_doubled_vowel_action(action) && !last_is_own_vowel(action)) {
            if (s_.word.empty() || !mark(action)) append(key);
            return;
        }
        const Snapshot snapshot = take_snapshot();

        if (is_insert_action(action)) {
            const bool brace = key == U'{' || key == U'}';
            const char32_t inserted = action == ACTION_INSERT_O_HORN ? U'ơ' : U'ư';
            append(brace ? to_upper_vn(inserted) : inserted);
            if (take_back_unfit_insertion(snapshot, key)) typed_literally_ = true;
            return;
        }
        if (!s_.word.empty() && default_on_last_letter(snapshot, key, action)) return;
        if (method_ == InputMethod::Telex && action == ACTION_W) {
            append(key == U'W' ? U'Ư' : U'ư');
            take_back_unfit_insertion(snapshot, key);
            return;
        }
        append(key);
    }

    // The rules that look at the last letter; false when the key is still
    // to be placed.
    bool default_on_last_letter(const Snapshot& snapshot, char32_t key, char32_t action) {
        const std::size_t last = size() - 1;
        const char32_t last_letter = last_fold();

        if (is_horn_action(action) && size() >= 2 && fold_at(last - 1) == U'ư' && last_letter == U'ơ') {
            put_in_case(last - 1, U'u');
            put_in_case(last, U'o');
            append_undoing_key(key);
            return true;
        }

        switch (mark_undo_of(last_letter, action, method_, s_.typed_u)) {
            case MarkUndo::Undo:
                put_in_case(last, base_letter(last_letter));
                append_undoing_key(key);
                return true;
            case MarkUndo::LoneW: put_in_case(last, U'w'); return true;
            case MarkUndo::HornPairs:
                if (horn_pair(snapshot, key, action)) return true;
                break;
            case MarkUndo::LastLetter: break;
        }

        if (const auto marked = last_letter_mark(last_letter, action)) {
            put_in_case(last, *marked);
            take_back_unfit_mark(snapshot, key, action);
            return true;
        }
        return mark(action);
    }

    // ưa and ươ from u a and u o: the key is consumed.
    bool horn_pair(const Snapshot& snapshot, char32_t key, char32_t action) {
        if (size() < 2) return false;
        const std::size_t last = size() - 1;
        const bool after_q = size() >= 3 && to_lower_vn(s_.word[last - 2]) == U'q';
        if (fold_at(last - 1) != U'u') return false;
        if (last_fold() == U'a' && !after_q) {
            put_in_case(last - 1, U'ư');
        } else if (last_fold() == U'o') {
            put_in_case(last - 1, U'ư');
            put_in_case(last, U'ơ');
        } else {
            return false;
        }
        take_back_unfit_mark(snapshot, key, action);
        return true;
    }

    // With the English rules on, an inserted letter that leaves no syllable
    // is taken back and the key typed as itself. True when that happened.
    bool take_back_unfit_insertion(const Snapshot& snapshot, char32_t key) {
        if (!auto_english_ || valid()) return false;
        restore(snapshot);
        append(key);
        return true;
    }

    // With the English rules on, a mark on the last letters that leaves no
    // syllable is taken back; the key may still mark another vowel, or is
    // typed as itself.
    void take_back_unfit_mark(const Snapshot& snapshot, char32_t key, char32_t action) {
        if (!auto_english_ || valid()) return;
        restore(snapshot);
        if (!mark(action)) append(key);
    }

    // --- after the last key ---------------------------------------------------

    void change_for_finish(FinishedWord& finished, std::size_t i, char32_t c) {
        finished.changes[finished.change_count++] = {i, s_.word[i], false};
        put(i, c);
    }

    // A tone put on a vowel or taken off it: the letter, and so its code, the
    // vowel count and the validity, stay; only what reads the character changes.
    // The word's text is not told: the end checks' changes are written into
    // the answer over it, and taken back before the next key.
    void retone(std::size_t i, char32_t c) {
        const char32_t old = s_.word[i];
        if (old >= 0x80) --s_.non_ascii;
        if (c >= 0x80) ++s_.non_ascii;
        if (i > s_.undo_index) {
            if (is_loose_vowel(old)) --s_.loose_vowels_after_undo;
            if (is_loose_vowel(c)) ++s_.loose_vowels_after_undo;
        }
        s_.word[i] = c;
    }

    // A word ending in ươ ends in uơ (thuơ, huơ).
    [[gnu::always_inline]] void open_final_uo(FinishedWord& finished) {
        if (s_.non_ascii >= 2 && ends_in(U'ư', U'ơ')) {
            change_for_finish(finished, size() - 2, lower_letter_in_case_of(U'u', s_.word[size() - 2]));
        }
    }

    void place_tone(FinishedWord& finished, bool old_style) {
        if (!s_.pending_tone) return;
        const auto position = size() <= MAX_SYLLABLE_LENGTH
                                  ? tone_position_of_codes(std::span<const LetterCode>(s_.codes.data(), size()),
                                                           s_.vowel_codes, old_style)
                                  : tone_position(s_.word.view(), old_style);
        if (!position) return;
        const char32_t c = s_.word[*position];
        const auto toned = toned_letter_of_code(syllable_letter_code(c), *s_.pending_tone);
        if (!toned) return;
        finished.changes[finished.change_count++] = {*position, c, true};
        retone(*position, lower_letter_in_case_of(*toned, c));
    }

    // A tone key repeated apart from the key that set it, on a word that is
    // no syllable: a mistyped word.
    bool repeat_left_no_syllable() { return s_.repeat_apart && !valid() && s_.keys_not_printable == 0; }

    // A tone key repeated in keys that spell a listed English word (class, off).
    bool repeat_spells_english(std::u32string_view keys) const {
        return s_.repeat_seen && s_.keys_not_letters == 0 && is_english_word(keys);
    }

    // The word stands as the rules made it: it is what a repeat left, it is
    // the keys themselves, the keys hold more than printable ASCII, or it is
    // a syllable.
    [[gnu::always_inline]] bool word_stands(bool word_is_keys) {
        return size() == s_.repeat_len || s_.keys_not_printable != 0 || word_is_keys || valid();
    }

    // A loose vowel typed behind an undone mark: English, not Vietnamese (feet, seen).
    bool vowel_behind_undo() const { return s_.undone && s_.undo_index < size() && s_.loose_vowels_after_undo > 0; }

    [[gnu::always_inline]] bool gives_back_raw_keys(std::u32string_view keys, bool word_is_keys) {
        if (repeat_left_no_syllable()) return true;
        if (repeat_spells_english(keys)) return true;
        // What is left, once it is no syllable, is given back when it holds a
        // letter beyond ASCII (none the keys were meant to make) or a loose
        // vowel behind an undone mark; asked first, as it costs less than
        // the validity.
        if (s_.non_ascii == 0 && !vowel_behind_undo()) return false;
        return !word_stands(word_is_keys);
    }

    WalkState& s_;
    InputMethod method_;
    bool auto_english_;
    // The key being walked typed itself as punctuation.
    bool typed_literally_ = false;
};

}  // namespace quillon::walk_rules
