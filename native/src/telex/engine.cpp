#include "telex/engine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "telex/key_action.h"
#include "telex/transform_word.h"
#include "telex/walk_rules.h"
#include "text/chars.h"
#include "text/common_prefix.h"
#include "text/utf.h"
#include "vnsyllable/word.h"

namespace quillon {
namespace {

bool is_letter(char32_t c) {
    if (is_ascii(c)) return is_ascii_letter(c);
    return c >= 0xAA && is_alphabetic(c);
}

// Whether a short English word is shown as typed rather than transformed:
// `keys` are the word's keys; `not_listed` tells that the lists need not be
// asked (the engine made the keys themselves of them, or they hold a key
// that no listed word has). The listed words are all letters, so that keys
// that may be listed are ASCII letters, packed here without a check.
bool keeps_short_english(const TypingEngine& engine, std::u32string_view keys, bool not_listed,
                         WordLanguage prev_word_language) {
    if (!engine.settings.autoEnglish || not_listed || keys.size() > SHORT_ENGLISH_MAX_LETTERS) return false;
    std::uint64_t letters = 0;
    for (char32_t key : keys) letters = letters << 8 | (key | 0x20);
    switch (short_english_class_of_letters(letters)) {
        case SHORT_ENGLISH_ALWAYS_CLASS: return true;
        case SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS: return prev_word_language != WORD_VIETNAMESE;
        case SHORT_ENGLISH_AFTER_ENGLISH_CLASS: return prev_word_language == WORD_ENGLISH;
        default: return false;
    }
}

// The same for raw keys walked whole.
bool keeps_short_english(const TypingEngine& engine, std::string_view raw, bool not_listed,
                         WordLanguage prev_word_language) {
    if (!engine.settings.autoEnglish || not_listed) return false;
    switch (short_english_class(raw)) {
        case SHORT_ENGLISH_ALWAYS_CLASS: return true;
        case SHORT_ENGLISH_UNLESS_VIETNAMESE_CLASS: return prev_word_language != WORD_VIETNAMESE;
        case SHORT_ENGLISH_AFTER_ENGLISH_CLASS: return prev_word_language == WORD_ENGLISH;
        default: return false;
    }
}

[[gnu::noinline]] void take_checkpoint(WordWalk& walk) {
    const WalkState& state = walk.state;
    WalkCheckpoint& checkpoint = walk.checkpoints[(state.keys / CHECKPOINT_KEYS) % CHECKPOINTS];
    checkpoint.facts = state;
    const std::size_t length = state.word.size();
    checkpoint.length = length;
    std::copy_n(state.word.data(), std::min(length, MAX_MARK_WORD_LENGTH), checkpoint.head.data());
    if (length >= 2) checkpoint.tail = {state.word[length - 2], state.word[length - 1]};
}

// Gives the walk's state back as the checkpoint after `keys` keys holds it.
void restore_checkpoint(WordWalk& walk, std::size_t keys) {
    const WalkCheckpoint& checkpoint = walk.checkpoints[(keys / CHECKPOINT_KEYS) % CHECKPOINTS];
    WalkState& state = walk.state;
    static_cast<WalkFacts&>(state) = checkpoint.facts;
    const std::size_t length = checkpoint.length;
    // Of a longer word only the first character and the last two can have changed.
    const char32_t first = state.word[0];
    state.word.resize(length);
    std::copy_n(checkpoint.head.data(), std::min(length, MAX_MARK_WORD_LENGTH), state.word.data());
    if (length >= 2) {
        state.word[length - 2] = checkpoint.tail[0];
        state.word[length - 1] = checkpoint.tail[1];
    }
    const bool head_changed = length <= MAX_MARK_WORD_LENGTH || state.word[0] != first;
    state.stale_from = std::min(state.stale_from, head_changed ? 0 : length - 2);
}

// Walks one more key of the walk's keys. Keeps, before a key that may start
// a run typed as punctuation, the walk that the word behind the run is shown
// from, and a checkpoint after every CHECKPOINT_KEYS keys.
[[gnu::always_inline]] inline void walk_next_key(WordWalk& walk, char32_t key) {
    // Only VIQR and Telex 2 have such keys: the method, which never changes
    // within a walk, is asked first.
    const bool has_literal_keys = walk.method == InputMethod::Viqr || walk.method == InputMethod::Telex2;
    if (has_literal_keys && walk.state.literal_tail_from == NO_INDEX &&
        may_type_literally(walk.state, walk.method, key)) {
        walk.before_tail = walk.state;
    }
    // The rules run inline here rather than through walk_key: one call a key fewer.
    walk_rules::Walk(walk.state, walk.method, walk.auto_english).type_key(key);
    if (walk.state.keys % CHECKPOINT_KEYS == 0) take_checkpoint(walk);
}

// Decodes the keys of `raw` beyond those walked and walks them.
void walk_new_keys(WordWalk& walk, std::string_view raw) {
    std::size_t pos = walk.raw.size();
    // Most calls bring one more key, an ASCII one: walked without the loops.
    if (raw.size() == pos + 1 && static_cast<unsigned char>(raw[pos]) < 0x80) {
        const char key = raw[pos];
        walk.keys.push_back(static_cast<char32_t>(key));
        walk_next_key(walk, static_cast<char32_t>(key));
        walk.raw.push_back(key);
        return;
    }
    while (pos < raw.size()) {
        const std::size_t start = pos;
        // Most keys are ASCII: one byte, decoded inline.
        const auto byte = static_cast<unsigned char>(raw[pos]);
        const char32_t key = byte < 0x80 ? raw[pos++] : next_utf8(raw, pos);
        // A bad sequence could decode otherwise once more bytes follow it.
        if (key == REPLACEMENT_CHARACTER && raw.substr(start, pos - start) != "\xEF\xBF\xBD") {
            walk.extendable = false;
        }
        walk.keys.push_back(key);
        walk_next_key(walk, key);
    }
    // Usually one byte: pushed inline rather than copied by a call.
    for (std::size_t at = walk.raw.size(); at < raw.size(); ++at) walk.raw.push_back(raw[at]);
}

// Steps the walk back to the keys that `raw` shares with those walked, from
// the nearest checkpoint, so that the keys of `raw` beyond them are all that
// is left to walk. False when it cannot: keys beyond ASCII walked (a byte is
// then no key), or no checkpoint kept that close.
[[gnu::noinline]] bool step_back(WordWalk& walk, std::string_view raw) {
    if (walk.raw.size() != walk.keys.size()) return false;
    const std::size_t shared = common_prefix_length(raw, walk.raw.view());
    const std::size_t from = shared / CHECKPOINT_KEYS * CHECKPOINT_KEYS;
    if (from == 0) {
        start_walk(walk.state);
    } else {
        // A later checkpoint may have taken its place. One that holds as
        // many keys holds these keys: the walk has come past it on them.
        if (walk.checkpoints[(from / CHECKPOINT_KEYS) % CHECKPOINTS].facts.keys != from) return false;
        restore_checkpoint(walk, from);
        // The state at the checkpoint shows the word behind a run typed as
        // punctuation from a before_tail that later keys may have replaced.
        if (walk.state.literal_tail_from != NO_INDEX) return false;
    }
    for (std::size_t at = from; at < shared; ++at) walk_next_key(walk, walk.keys[at]);
    walk.keys.resize(shared);
    walk.raw.shrink_to(shared);
    return true;
}

// Emptying and appending skips the overlap checks of assign, which a
// caller's answer buffer never needs.
void replace_with(std::string& out, std::string_view text) {
    out.clear();
    out.append(text);
}

// A word of typing is written out whole, in one pass that costs less than
// keeping its text; a longer one (a held key) from the text kept.
constexpr std::size_t TEXT_KEPT_BEYOND = 32;

// A word of at most TEXT_KEPT_BEYOND characters into `out`, inline: its
// letters are ASCII or take two bytes, but those of Latin Extended
// Additional (ạ ả ấ ...), which take three.
[[gnu::always_inline]] inline void write_short_word(std::string& out, std::u32string_view word) {
    std::array<char, 4 * TEXT_KEPT_BEYOND> buffer;
    std::size_t length = 0;
    for (const char32_t c : word) {
        if (c < 0x80) {
            buffer[length++] = static_cast<char>(c);
        } else if (c < 0x800) {
            buffer[length] = static_cast<char>(0xC0 | (c >> 6));
            buffer[length + 1] = static_cast<char>(0x80 | (c & 0x3F));
            length += 2;
        } else {
            length += encode_utf8(c, std::span<char, 4>(buffer.data() + length, 4));
        }
    }
    out.clear();
    out.append(buffer.data(), length);
}

// The character at `index` of the word as the walk left it, before the end
// checks changed it.
char32_t walked_char(const WalkState& state, const FinishedWord& finished, std::size_t index) {
    for (std::size_t k = 0; k < finished.change_count; ++k) {
        if (finished.changes[k].index == index) return finished.changes[k].before;
    }
    return state.word[index];
}

// Brings the walk's text up to its word as the walk left it (the end checks'
// changes taken out): the characters from stale_from on are written again,
// usually the one the key appended, or the few since the last answer that
// needed the text.
void sync_word_text(WalkState& state, const FinishedWord& finished) {
    const std::size_t from = state.stale_from;
    const std::size_t size = state.word.size();
    std::size_t bytes = state.text.size();
    if (from == 0) {
        bytes = 0;
    } else {
        // Back from the end over the characters beyond `from` (few: the
        // changes are at the word's end, or the word is short).
        for (std::size_t chars = state.text_chars; chars > from; --chars) {
            do {
                --bytes;
            } while (is_utf8_continuation(static_cast<unsigned char>(state.text[bytes])));
        }
    }
    state.text.resize(bytes);
    for (std::size_t i = from; i < size; ++i) {
        const char32_t c = walked_char(state, finished, i);
        if (c < 0x80) {
            state.text.push_back(static_cast<char>(c));
        } else {
            append_utf8(state.text, c);
        }
    }
    state.text_chars = size;
    state.stale_from = size;
}

// The byte where character `index` of the walk's text begins.
std::size_t text_offset(const WalkState& state, std::size_t index) {
    const std::string& text = state.text;
    std::size_t bytes = 0;
    if (index <= state.text_chars - index) {
        for (std::size_t chars = 0; chars < index; ++chars) {
            do {
                ++bytes;
            } while (bytes < text.size() && is_utf8_continuation(static_cast<unsigned char>(text[bytes])));
        }
        return bytes;
    }
    bytes = text.size();
    for (std::size_t chars = state.text_chars; chars > index; --chars) {
        do {
            --bytes;
        } while (is_utf8_continuation(static_cast<unsigned char>(text[bytes])));
    }
    return bytes;
}

// The bytes of the UTF-8 character that begins at `text[at]`.
std::size_t char_bytes_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The finished word into `out`: the walk's text with the characters that
// the end checks changed written over it. A word of any length costs a copy
// and the characters written since the last answer, not a pass over each
// character.
void write_finished_word(std::string& out, WalkState& state, const FinishedWord& finished) {
    sync_word_text(state, finished);
    const std::string_view text = state.text;
    if (finished.change_count == 0) return replace_with(out, text);
    std::array<std::size_t, 2> changed{};
    std::size_t count = 0;
    for (std::size_t k = 0; k < finished.change_count; ++k) {
        const std::size_t index = finished.changes[k].index;
        if (count == 1 && changed[0] == index) continue;
        changed[count++] = index;
    }
    if (count == 2 && changed[1] < changed[0]) std::swap(changed[0], changed[1]);
    out.clear();
    std::size_t copied = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = text_offset(state, changed[k]);
        out.append(text.substr(copied, at - copied));
        append_utf8(out, state.word[changed[k]]);
        copied = at + char_bytes_at(text, at);
    }
    out.append(text.substr(copied));
}

// Whether the bytes of `a` and `b` from `at` that fill a `Bytes` are the
// same: one load each, compared as numbers.
template <typename Bytes>
bool same_bytes_at(std::string_view a, std::string_view b, std::size_t at) {
    Bytes from_a;
    Bytes from_b;
    std::memcpy(&from_a, a.data() + at, sizeof(Bytes));
    std::memcpy(&from_b, b.data() + at, sizeof(Bytes));
    return from_a == from_b;
}

// Whether `text` begins with `prefix`: the keys of a word are compared
// inline, in loads that overlap where they fill them, which costs less than
// a call; and without a loop, whose end the processor would often mistake.
bool begins_with(std::string_view text, std::string_view prefix) {
    const std::size_t size = prefix.size();
    if (size > text.size()) return false;
    if (size > 16) return text.starts_with(prefix);
    if (size >= 8) {
        return same_bytes_at<std::uint64_t>(text, prefix, 0) & same_bytes_at<std::uint64_t>(text, prefix, size - 8);
    }
    if (size >= 4) {
        return same_bytes_at<std::uint32_t>(text, prefix, 0) & same_bytes_at<std::uint32_t>(text, prefix, size - 4);
    }
    if (size == 0) return true;
    // One to three bytes: the first, the middle and the last are all of them.
    return same_bytes_at<std::uint8_t>(text, prefix, 0) & same_bytes_at<std::uint8_t>(text, prefix, size / 2) &
           same_bytes_at<std::uint8_t>(text, prefix, size - 1);
}

bool walk_extends_to(const WordWalk& walk, std::string_view raw, const QuillonSettings& settings) {
    return walk.extendable && walk.method == settings.inputMethod && walk.auto_english == settings.autoEnglish &&
           begins_with(raw, walk.raw.view());
}

void restart_walk(WordWalk& walk, const QuillonSettings& settings) {
    reset_word_walk(walk);
    walk.method = settings.inputMethod;
    walk.auto_english = settings.autoEnglish;
}

// The finished word is `keys` itself: all of it given back, or nothing changed.
bool finished_as_keys(const FinishedWord& finished) { return finished.gives_back_raw_keys || finished.word_is_keys; }

}  // namespace

std::string transform_keys(InputMethod method, std::string_view raw, bool old_style, bool auto_english) {
    Word keys;
    decode_utf8(raw, keys);
    Word word;
    word.reserve(keys.size() + 1);
    transform_word(method, keys.view(), word, old_style, auto_english);
    return u32_to_utf8(word.view());
}

void process_key_into(std::string& out, const TypingEngine& engine, std::string_view raw,
                      WordLanguage prev_word_language) {
    const QuillonSettings& settings = engine.settings;
    Word keys;
    decode_utf8(raw, keys);
    Word word;
    word.reserve(keys.size() + 1);
    const std::size_t word_keys =
        transform_word(settings.inputMethod, keys.view(), word, settings.modernTonePlacement, settings.autoEnglish);
    // Punctuation typed after a finished word stands behind the word as typed;
    // the short-English choice is made for the keys of the word alone, so the
    // punctuation is a plain append to what the screen shows. Those keys are
    // ASCII: one byte each.
    const std::size_t punctuation = keys.size() - word_keys;
    const bool unchanged = word.view().substr(0, word.size() - punctuation) == keys.view().substr(0, word_keys);
    if (keeps_short_english(engine, raw.substr(0, raw.size() - punctuation), unchanged, prev_word_language)) {
        out.assign(raw);
    } else {
        assign_utf8(out, word.view());
    }
}

void WalkedKeys::push_back_spilled(char byte) {
    if (!spilled_) {
        spill_.assign(inline_.data(), size_);
        spilled_ = true;
    }
    spill_.push_back(byte);
    ++size_;
}

void reset_word_walk(WordWalk& walk) {
    walk.raw.clear();
    walk.keys.clear();
    start_walk(walk.state);
    walk.extendable = true;
}

void process_key_into(std::string& out, const TypingEngine& engine, std::string_view raw,
                      WordLanguage prev_word_language, WordWalk& walk) {
    const QuillonSettings& settings = engine.settings;
    if (!walk_extends_to(walk, raw, settings)) {
        const bool same_settings =
            walk.extendable && walk.method == settings.inputMethod && walk.auto_english == settings.autoEnglish;
        if (!same_settings || !step_back(walk, raw)) restart_walk(walk, settings);
    }
    walk_new_keys(walk, raw);

    // The word behind a run typed as punctuation is shown as the keys before
    // the run make it (see process_key_into above).
    const std::size_t tail_from = walk.state.literal_tail_from;
    WalkState& shown = tail_from == NO_INDEX ? walk.state : walk.before_tail;
    const std::u32string_view keys = walk.keys.view().substr(0, shown.keys);
    const std::string_view word_raw = raw.substr(0, raw.size() - (walk.keys.size() - shown.keys));

    // The end checks read no input method.
    walk_rules::Walk checks(shown, InputMethod::Telex, settings.autoEnglish);
    const FinishedWord finished = checks.finish(keys, settings.modernTonePlacement);
    const bool unchanged = finished_as_keys(finished);
    // The listed words are all letters: keys with any other (a VNI digit) ask no list.
    const bool all_letters = shown.keys_not_letters == 0;
    if (keeps_short_english(engine, keys, unchanged || !all_letters, prev_word_language)) {
        replace_with(out, raw);
    } else if (unchanged && walk.extendable) {
        // The keys decoded cleanly: their text is the word's.
        replace_with(out, raw);
    } else {
        if (finished.gives_back_raw_keys) {
            assign_utf8(out, keys);
        } else if (shown.word.size() <= TEXT_KEPT_BEYOND) {
            write_short_word(out, shown.word.view());
        } else {
            write_finished_word(out, shown, finished);
        }
        if (word_raw.size() < raw.size()) out.append(raw.substr(word_raw.size()));
    }
    // With nothing changed the word is as the walk left it, and what the end
    // checks learnt of its validity holds for the next key.
    if (finished.change_count != 0) checks.unfinish(finished);
}

std::string process_key(const TypingEngine& engine, std::string_view raw, WordLanguage prev_word_language) {
    std::string out;
    process_key_into(out, engine, raw, prev_word_language);
    return out;
}

bool is_method_key(const TypingEngine& engine, char32_t key) {
    if (is_letter(key)) return false;
    return key_action(engine.settings.inputMethod, key).has_value();
}

}  // namespace quillon
