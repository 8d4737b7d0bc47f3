#include "keyboard/composition.h"

#include <algorithm>
#include <array>

#include "encoding/output_encoding.h"
#include "platform/input_codes.h"
#include "keyboard/hook_state.h"
#include "keyboard/word_commit.h"
#include "telex/engine.h"
#include "text/chars.h"
#include "text/utf.h"

namespace quillon {
namespace {

// Keys that move the caret or leave the text field's flow: whatever was
// being typed is no longer under the caret.
bool is_navigation_key(std::uint16_t key) {
    switch (key) {
        case vk::tab:
        case vk::escape:
        case vk::prior:
        case vk::next:
        case vk::end:
        case vk::home:
        case vk::left:
        case vk::up:
        case vk::right:
        case vk::down:
        case vk::insert:
        case vk::del:
        case vk::lwin:
        case vk::rwin: return true;
        default: return false;
    }
}

// What a terminator character does to the capitalisation flags; each list
// sorted for binary search.
constexpr auto SENTENCE_ENDS = std::to_array<char32_t>({U'!', U'.', U'?'});
// Quotes and brackets neither end a sentence nor take its end away.
constexpr auto QUOTES_AND_BRACKETS = std::to_array<char32_t>(
    {U'"', U'\'', U'(', U')', U'[', U']', U'`', U'{', U'}', 0x00AB, 0x00BB, 0x2018, 0x2019, 0x201C, 0x201D});
// White space and opening quotes or brackets may stand between a sentence
// end and the next word's capital.
constexpr auto KEEPS_CAPITAL_PENDING = std::to_array<char32_t>(
    {0x0009, 0x000A, 0x000D, U' ', U'"', U'\'', U'(', U'[', U'`', U'{', 0x00AB, 0x2018, 0x201C});
static_assert(std::ranges::is_sorted(SENTENCE_ENDS));
static_assert(std::ranges::is_sorted(QUOTES_AND_BRACKETS));
static_assert(std::ranges::is_sorted(KEEPS_CAPITAL_PENDING));

template <std::size_t N>
bool holds(const std::array<char32_t, N>& sorted, char32_t c) {
    return std::binary_search(sorted.begin(), sorted.end(), c);
}

bool driver_active(const HookState& state) {
    return effective_vietnamese_mode(state) && !state.modifiers.ctrl_down() && !state.modifiers.alt_down() &&
           !state.modifiers.win_down;
}

// `text` is `prefix` with the character `c` appended, byte for byte.
bool is_prefix_plus(std::string_view text, std::string_view prefix, char32_t c) {
    if (text.size() != prefix.size() + utf8_length(c) || !text.starts_with(prefix)) return false;
    std::size_t pos = prefix.size();
    return next_utf8(text, pos) == c && pos == text.size();
}

void clear_pending_capital_at_navigation(HookState& state) {
    if (auto_capitalisation_applies(state)) state.capitals.capitalize_next = false;
}

// A method key that changes nothing is no mark: it ends the word like
// punctuation, except a digit inside a word (VNI keeps "a1" together when
// no mark fits). `trial` is the engine's word with the key added.
bool method_key_joins_word(const HookState& state, char32_t ch, std::string_view trial, bool inside_word) {
    bool only_appends = is_prefix_plus(trial, state.word.engine_output, ch);
    if (!only_appends) return true;
    if (!is_ascii_digit(ch)) return false;
    return inside_word;
}

// The engine's word for the raw keys plus `added`, which stay appended. Every
// key is answered into the same buffer, so that a long word does not take heap
// memory key by key; valid until the next call.
std::string_view word_with_key(HookState& state, char32_t added) {
    append_utf8(state.word.raw_keys, added);
    process_key_into(state.scratch.word, state.engine, state.word.raw_keys, state.word_context.prev_word_language,
                     state.word.walk);
    return state.scratch.word;
}

// Shows `out`, the engine's word for the raw keys that now end in `ch`.
std::optional<OutputAction> show_word(HookState& state, char32_t ch, std::string_view out) {
    // Every key is rendered into the same buffer, so a word under way costs
    // no heap memory for its on-screen form.
    std::string& enc = state.scratch.encoded;
    encode_output_into(enc, out, state.settings.outputEncoding);
    CurrentWord& word = state.word;

    if (is_prefix_plus(enc, word.on_screen, ch)) {
        word.on_screen_chars += 1;
        word.engine_output.assign(out);
        word.on_screen.assign(enc);
        return std::nullopt;
    }

    OutputAction action;
    action.backspaces = word_screen_diff_into(word.on_screen, word.on_screen_chars, enc, action.text);
    // Counted from what changes: the characters kept and those typed anew.
    const std::uint64_t kept = word.on_screen_chars - action.backspaces;
    word.on_screen_chars = kept + count_scalar_values(action.text);
    word.engine_output.assign(out);
    word.on_screen.assign(enc);
    keep_spelled_chars(word.spelled, kept);
    return action;
}

// A key that joins the word: the sentence end and a Backspace rebuild are
// behind it, and the first key of a word takes a pending capital. Returns
// the key as it goes into the raw keys.
char32_t key_joins_word(HookState& state, char32_t ch, bool first_key) {
    state.word_context.sentence_end = false;
    state.word_context.word_rebuilt_by_backspace = false;
    if (!first_key) return ch;
    char32_t added = ch;
    if (auto_capitalisation_applies(state) && state.capitals.capitalize_next) {
        if (ch >= U'a' && ch <= U'z') added = ch - U'a' + U'A';
        state.capitals.auto_capitalized = true;
    } else {
        state.capitals.auto_capitalized = false;
    }
    state.capitals.capitalize_next = false;
    return added;
}

std::optional<OutputAction> compose_letter(HookState& state, char32_t ch) {
    const char32_t added = key_joins_word(state, ch, state.word.raw_keys.empty());
    return show_word(state, ch, word_with_key(state, added));
}

std::optional<OutputAction> compose_terminator(HookState& state, char32_t ch) {
    auto result = commit_word(state, character_terminator(ch));
    state.word_context.last_terminator = ch;
    if (holds(SENTENCE_ENDS, ch)) {
        state.word_context.sentence_end = true;
    } else if (!holds(QUOTES_AND_BRACKETS, ch)) {
        state.word_context.sentence_end = false;
    }
    if (auto_capitalisation_applies(state) && !holds(KEEPS_CAPITAL_PENDING, ch)) state.capitals.capitalize_next = false;
    return result;
}

// A method key that is not a letter: the engine runs once, and its word
// either stands (the key joins the word) or the key is taken back and ends it.
std::optional<OutputAction> compose_method_key(HookState& state, char32_t ch) {
    const std::size_t raw_size = state.word.raw_keys.size();
    const std::string_view out = word_with_key(state, ch);
    if (!method_key_joins_word(state, ch, out, raw_size != 0)) {
        state.word.raw_keys.resize(raw_size);
        reset_word_walk(state.word.walk);
        return compose_terminator(state, ch);
    }
    // Not a letter: a pending capital is used up but changes nothing.
    key_joins_word(state, ch, raw_size == 0);
    return show_word(state, ch, out);
}

std::optional<OutputAction> compose_enter(HookState& state) {
    auto result = commit_word(state, ENTER_TERMINATOR);
    state.word_context.last_terminator = U'\n';
    state.word_context.sentence_end = false;
    state.word_context.prev_word_language = WORD_UNDECIDED;
    if (auto_capitalisation_applies(state)) state.capitals.capitalize_next = true;
    return result;
}

std::optional<OutputAction> compose_space(HookState& state) {
    auto result = commit_word(state, SPACE_TERMINATOR);
    state.word_context.last_terminator = U' ';
    if (state.word_context.sentence_end) {
        state.word_context.sentence_end = false;
        state.word_context.prev_word_language = WORD_UNDECIDED;
        if (auto_capitalisation_applies(state)) state.capitals.capitalize_next = true;
    }
    return result;
}

}  // namespace

std::optional<OutputAction> compose_key(HookState& state, std::uint16_t key, std::int32_t ch) {
    if (!driver_active(state)) {
        reset_composition(state);
        return std::nullopt;
    }
    if (key == vk::back) return handle_backspace(state);
    if (is_navigation_key(key)) {
        reset_composition(state);
        clear_pending_capital_at_navigation(state);
        return std::nullopt;
    }
    if (key == vk::enter) return compose_enter(state);
    if (key == vk::space) return compose_space(state);
    if (key == vk::packet) {
        reset_composition(state);
        return std::nullopt;
    }

    // A key without a character (a function key) leaves the word as it is.
    if (ch < 0) return std::nullopt;
    auto c = static_cast<char32_t>(ch);
    if (is_ascii_letter(c)) return compose_letter(state, c);
    if (!is_method_key(state.engine, c)) return compose_terminator(state, c);
    return compose_method_key(state, c);
}

}  // namespace quillon
