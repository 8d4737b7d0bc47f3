#include "telex/transform_word.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "english/english.h"
#include "telex/key_action.h"
#include "telex/tone_position.h"
#include "telex/vowel_mark.h"
#include "text/chars.h"
#include "vnsyllable/letter_fold.h"
#include "vnsyllable/syllable.h"

namespace quillon {
namespace {

constexpr std::size_t NO_INDEX = static_cast<std::size_t>(-1);
// Stands for "no action": the key is an ordinary character.
constexpr char32_t NO_ACTION = 0;

// The default rule changes at most the last two characters of the word or
// appends one, so the length and the last two characters are all a roll-back
// needs to give the word back exactly, however long it is.
struct Snapshot {
    std::size_t length = 0;
    std::array<char32_t, 2> tail{};
};

bool is_printable_ascii(char32_t c) { return c >= 0x21 && c <= 0x7E; }

bool is_tone_action(char32_t action) {
    return action == U'f' || action == U's' || action == U'r' || action == U'x' || action == U'j';
}

bool is_horn_action(char32_t action) { return action == U'w' || action == U'+'; }

bool is_loose_vowel(char32_t c) {
    const char32_t lower = to_lower_vn(c);
    return lower == U'a' || lower == U'e' || lower == U'i' || lower == U'o' || lower == U'u' ||
           lower == U'y';
}

// The letter a mark undo leaves behind.
char32_t base_letter(char32_t folded) {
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
enum class MarkUndo { Undo, LoneW, HornPairs, LastLetter };

MarkUndo mark_undo_of(char32_t last, char32_t action, InputMethod method, bool typed_u) {
    switch (last) {
        case U'â':
            if (action == U'a' || action == U'^') return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ê':
            if (action == U'e' || action == U'^') return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ô':
            if (action == U'o' || action == U'^') return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ă':
            if (action == U'(' || action == U'w') return MarkUndo::Undo;
            return action == U'+' ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'đ':
            if (action == U'd' || action == U'-') return MarkUndo::Undo;
            return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
        case U'ơ': return is_horn_action(action) ? MarkUndo::Undo : MarkUndo::LastLetter;
        case U'ư':
            if (action == U'+') return MarkUndo::Undo;
            if (action != U'w') return MarkUndo::LastLetter;
            if (typed_u) return MarkUndo::Undo;
            // Only Telex makes ư from a lone w; in Telex 2 the ư came from a
            // bracket, which a w must not turn into a letter.
            return method == InputMethod::Telex ? MarkUndo::LoneW : MarkUndo::LastLetter;
        default: return is_horn_action(action) ? MarkUndo::HornPairs : MarkUndo::LastLetter;
    }
}

// The marked letter that a key makes of the last letter: a vowel mark, or
// the stroke that makes đ of d.
std::optional<char32_t> last_letter_mark(char32_t last, char32_t action) {
    if (last == U'd') return action == U'd' || action == U'-' ? std::optional(U'đ') : std::nullopt;
    return marked_letter(action, last);
}

// One pass over the raw keys, building the word in place.
class WordWalk {
public:
    WordWalk(InputMethod method, std::u32string_view raw, Word& word, bool auto_english)
        : method_(method), raw_(raw), word_(word), auto_english_(auto_english) {}

    void type_all() {
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            typed_literally_ = false;
            type_key(i);
            if (!typed_literally_) {
                literal_tail_from_ = NO_INDEX;
            } else if (literal_tail_from_ == NO_INDEX) {
                literal_tail_from_ = i;
            }
            if (raw_[i] == U'u' || raw_[i] == U'U') typed_u_ = true;
        }
    }

    // Where the trailing run of keys that typed themselves as punctuation
    // begins, or NO_INDEX.
    std::size_t literal_tail_from() const { return literal_tail_from_; }

    void finish(bool old_style) {
        open_final_uo();
        place_tone(old_style);
        if (auto_english_ && gives_back_raw_keys()) {
            word_.assign(raw_);
        }
    }

private:
    // --- the word, with its vowel count kept in step -------------------------
    // Tone keys and đ ask whether the word holds a vowel; a count kept in step
    // answers at once, so a long run of keys stays linear per call.

    std::size_t size() const { return word_.size(); }
    char32_t fold_at(std::size_t i) const { return fold_letter(word_[i]); }
    char32_t last_fold() const { return fold_at(size() - 1); }
    bool valid() const { return is_valid_syllable(word_.view()); }
    bool holds_vowel() const { return vowel_count_ > 0; }

    void put(std::size_t i, char32_t c) {
        vowel_count_ -= is_vowel(word_[i]) ? 1 : 0;
        word_[i] = c;
        vowel_count_ += is_vowel(c) ? 1 : 0;
    }
    void put_in_case(std::size_t i, char32_t letter) { put(i, in_case_of(letter, word_[i])); }

    void append(char32_t c) {
        word_.push_back(c);
        vowel_count_ += is_vowel(c) ? 1 : 0;
    }

    void append_undoing_key(char32_t key) {
        append(key);
        undone_ = true;
        undo_index_ = size() - 1;
    }

    Snapshot take_snapshot() const {
        Snapshot snapshot{size(), {}};
        for (std::size_t k = 0; k < 2 && k < size(); ++k) {
            snapshot.tail[k] = word_[size() - 1 - k];
        }
        return snapshot;
    }

    void restore(const Snapshot& snapshot) {
        while (size() > snapshot.length) {
            vowel_count_ -= is_vowel(word_.back()) ? 1 : 0;
            word_.resize(size() - 1);
        }
        for (std::size_t k = 0; k < 2 && k < size(); ++k) {
            put(size() - 1 - k, snapshot.tail[k]);
        }
    }

    bool mark(char32_t action) {
        return action != NO_ACTION && apply_mark(word_.span(), action);
    }

    // --- one key --------------------------------------------------------------

    void type_key(std::size_t i) {
        const char32_t key = raw_[i];
        char32_t action = key_action(method_, key).value_or(NO_ACTION);

        // "." and "?" are VIQR tones only behind a vowel; elsewhere they are
        // punctuation.
        if (method_ == InputMethod::Viqr && (key == U'.' || key == U'?') &&
            (word_.empty() || !is_vowel(word_.back()))) {
            action = NO_ACTION;
            typed_literally_ = true;
        }

        complete_uo(action, to_lower_vn(key));

        if (action == U'd' || action == U'-') {
            d_rule(i, key, action);
        } else if (is_tone_action(action)) {
            tone_rule(i, key, action);
        } else if (action == U'z') {
            clear_rule(key);
        } else {
            default_rule(key, action);
        }
    }

    // ưo followed by anything but a horn key or another o is ươ.
    void complete_uo(char32_t action, char32_t lower_key) {
        if (is_horn_action(action) || lower_key == U'o' || size() < 2) return;
        if (last_fold() == U'o' && fold_at(size() - 2) == U'ư') put_in_case(size() - 1, U'ơ');
    }

    void d_rule(std::size_t i, char32_t key, char32_t action) {
        if (size() < 2) return default_rule(key, action);
        if (d_index_ != NO_INDEX && i == d_index_ + 1) {
            put_in_case(0, U'd');
            d_index_ = NO_INDEX;
            append_undoing_key(key);
            return;
        }
        if (!holds_vowel() || to_lower_vn(word_[0]) != U'd') return default_rule(key, action);
        const bool before = valid();
        put_in_case(0, U'đ');
        const bool after = valid();
        if ((action == U'-' && !before) || after) {
            d_index_ = i;
            return;
        }
        put_in_case(0, U'd');
        default_rule(key, action);
    }

    void tone_rule(std::size_t i, char32_t key, char32_t action) {
        if (!holds_vowel()) return append(key);
        if (pending_key_ == action) {
            const bool was_valid = valid();
            append(key);
            if (was_valid) {
                repeat_len_ = size();
            } else {
                repeat_apart_ = repeat_apart_ || i != pending_index_ + 1;
            }
            repeat_seen_ = true;
            clear_pending();
            return;
        }
        if (auto_english_ && !valid()) return append(key);
        pending_tone_ = tone_of_action(action);
        pending_key_ = action;
        pending_index_ = i;
    }

    void clear_rule(char32_t key) {
        if (pending_tone_) return clear_pending();
        append(key);
    }

    void clear_pending() {
        pending_tone_.reset();
        pending_key_ = NO_ACTION;
    }

    void default_rule(char32_t key, char32_t action) {
        const Snapshot snapshot = take_snapshot();

        if (action == U'[' || action == U']') {
            const bool brace = key == U'{' || key == U'}';
            const char32_t inserted = action == U'[' ? U'ơ' : U'ư';
            append(brace ? to_upper_vn(inserted) : inserted);
            if (check_a(snapshot, key)) typed_literally_ = true;
            return;
        }
        if (!word_.empty() && default_on_last_letter(snapshot, key, action)) return;
        if (method_ == InputMethod::Telex && action == U'w') {
            append(key == U'W' ? U'Ư' : U'ư');
            check_a(snapshot, key);
            return;
        }
        append(key);
    }

    // The rules that look at the last letter; false when the key is still
    // to be placed.
    bool default_on_last_letter(const Snapshot& snapshot, char32_t key, char32_t action) {
        const std::size_t last = size() - 1;
        const char32_t last_letter = last_fold();

        if (is_horn_action(action) && size() >= 2 && fold_at(last - 1) == U'ư' &&
            last_letter == U'ơ') {
            put_in_case(last - 1, U'u');
            put_in_case(last, U'o');
            append_undoing_key(key);
            return true;
        }

        switch (mark_undo_of(last_letter, action, method_, typed_u_)) {
            case MarkUndo::Undo:
                put_in_case(last, base_letter(last_letter));
                append_undoing_key(key);
                return true;
            case MarkUndo::LoneW:
                put_in_case(last, U'w');
                return true;
            case MarkUndo::HornPairs:
                if (horn_pair(snapshot, key, action)) return true;
                break;
            case MarkUndo::LastLetter: break;
        }

        if (const auto marked = last_letter_mark(last_letter, action)) {
            put_in_case(last, *marked);
            check_b(snapshot, key, action);
            return true;
        }
        return mark(action);
    }

    // ưa and ươ from u a and u o: the key is consumed.
    bool horn_pair(const Snapshot& snapshot, char32_t key, char32_t action) {
        if (size() < 2) return false;
        const std::size_t last = size() - 1;
        const bool after_q = size() >= 3 && to_lower_vn(word_[last - 2]) == U'q';
        if (fold_at(last - 1) != U'u') return false;
        if (last_fold() == U'a' && !after_q) {
            put_in_case(last - 1, U'ư');
        } else if (last_fold() == U'o') {
            put_in_case(last - 1, U'ư');
            put_in_case(last, U'ơ');
        } else {
            return false;
        }
        check_b(snapshot, key, action);
        return true;
    }

    // Check A: an insertion that leaves no syllable is taken back and the key
    // typed as itself. True when that happened.
    bool check_a(const Snapshot& snapshot, char32_t key) {
        if (!auto_english_ || valid()) return false;
        restore(snapshot);
        append(key);
        return true;
    }

    // Check B: a mark on the last letters that leaves no syllable is taken
    // back; the key may still mark another vowel, or is typed as itself.
    void check_b(const Snapshot& snapshot, char32_t key, char32_t action) {
        if (!auto_english_ || valid()) return;
        restore(snapshot);
        if (!mark(action)) append(key);
    }

    // --- after the last key ---------------------------------------------------

    // A word ending in ươ ends in uơ (thuơ, huơ).
    void open_final_uo() {
        if (size() >= 2 && last_fold() == U'ơ' && fold_at(size() - 2) == U'ư') {
            put_in_case(size() - 2, U'u');
        }
    }

    void place_tone(bool old_style) {
        if (!pending_tone_) return;
        const auto position = tone_position(word_.view(), old_style);
        if (!position) return;
        const char32_t c = word_[*position];
        const auto toned = toned_letter(fold_letter(c), *pending_tone_);
        if (toned) put(*position, in_case_of(*toned, c));
    }

    bool raw_is_printable_ascii() const {
        return std::all_of(raw_.begin(), raw_.end(), is_printable_ascii);
    }

    bool raw_is_english() const {
        return std::all_of(raw_.begin(), raw_.end(), is_ascii_letter) && is_english_word(raw_);
    }

    bool gives_back_raw_keys() const {
        if (repeat_apart_ && !valid() && raw_is_printable_ascii()) return true;
        if (repeat_seen_ && raw_is_english()) return true;
        if (size() == repeat_len_ || word_.view() == raw_ || !raw_is_printable_ascii() || valid()) {
            return false;
        }
        if (std::any_of(word_.begin(), word_.end(), [](char32_t c) { return c >= 0x80; })) {
            return true;
        }
        if (!undone_ || undo_index_ >= size()) return false;
        return std::any_of(word_.begin() + static_cast<std::ptrdiff_t>(undo_index_) + 1, word_.end(),
                           is_loose_vowel);
    }

    InputMethod method_;
    std::u32string_view raw_;
    Word& word_;
    bool auto_english_;

    std::optional<Tone> pending_tone_;
    char32_t pending_key_ = NO_ACTION;
    std::size_t pending_index_ = NO_INDEX;
    std::size_t d_index_ = NO_INDEX;
    bool repeat_seen_ = false;
    bool repeat_apart_ = false;
    std::size_t repeat_len_ = NO_INDEX;
    bool undone_ = false;
    std::size_t undo_index_ = NO_INDEX;

    std::size_t vowel_count_ = 0;
    bool typed_u_ = false;  // some earlier raw key is u or U
    bool typed_literally_ = false;
    std::size_t literal_tail_from_ = NO_INDEX;
};

}  // namespace

std::size_t transform_word(InputMethod method, std::u32string_view raw, Word& word, bool old_style,
                           bool auto_english) {
    word.clear();
    WordWalk walk(method, raw, word, auto_english);
    walk.type_all();
    const std::size_t literal_from = walk.literal_tail_from();
    if (literal_from == NO_INDEX) {
        walk.finish(old_style);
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
