#include "keyboard/word_commit.h"

#include <algorithm>
#include <array>
#include <string>

#include "encoding/output_encoding.h"
#include "english/english.h"
#include "keyboard/composition.h"
#include "keyboard/hook_state.h"
#include "keyboard/toned_chars.h"
#include "telex/engine.h"
#include "text/utf.h"

namespace quillon {
namespace {

// A word typed straight after one of these is part of an address, a path,
// a number or an identifier, not prose: it is never expanded. Sorted.
constexpr auto NO_EXPANSION_AFTER = std::to_array<char32_t>({U'#', U'$', U'-', U'.', U'/', U':', U'@', U'\\', U'_'});
static_assert(std::ranges::is_sorted(NO_EXPANSION_AFTER));

bool follows_non_prose(char32_t last_terminator) {
    return (last_terminator >= U'0' && last_terminator <= U'9') ||
           std::binary_search(NO_EXPANSION_AFTER.begin(), NO_EXPANSION_AFTER.end(), last_terminator);
}

// The screen and the hook no longer agree on the word: start afresh and
// keep the next word from being expanded.
void drop_word(HookState& state) {
    clear_current_word(state);
    forget_previous_word(state);
    state.word_context.word_broken_by_backspace = true;
}

void drop_everything(HookState& state) {
    drop_word(state);
    state.capitals.capitalize_next = false;
    state.word_context.sentence_end = false;
}

// Raw keys rebuilt from the screen are kept only when the engine would
// show the same word again, allowing for where the tone sits and for case.
// The word's walk steps back to the keys the rebuilt ones share with it, and
// is left holding their walk for the next key.
bool rebuild_accepted(HookState& state, std::string_view raw, std::string_view shown) {
    std::string& out = state.scratch.rebuilt;
    process_key_into(out, state.engine, raw, state.word_context.prev_word_language, state.word.walk);
    // The same word byte for byte, the usual answer, needs no pass over its letters.
    if (out == shown) return true;
    return eq_ignoring_tone(out, shown) && count_toned_chars(out) == count_toned_chars(shown);
}

void word_emptied_by_backspace(HookState& state) {
    clear_current_word(state);
    if (state.capitals.auto_capitalized && auto_capitalisation_applies(state)) state.capitals.capitalize_next = true;
}

// In Unicode output the word on screen is the engine's own: the shortened
// word is the screen's less its last character, and its keys are read from
// the word's spelling, kept character by character. The characters shown
// since the last Backspace are spelled now, once each; those that stayed keep
// theirs, so that a Backspace costs the same whatever the word's length. The
// same steps as reading the word back from the screen, which other encodings
// need. False when the spelling does not follow the screen's word.
bool shorten_spelled_word(HookState& state) {
    CurrentWord& word = state.word;
    if (state.settings.outputEncoding != OutputEncoding::Unicode) return false;
    const std::string_view shortened = without_last_char(word.on_screen);
    const std::uint64_t chars = word.on_screen_chars - 1;
    SpelledWord& spelled = word.spelled;
    keep_spelled_chars(spelled, chars);
    spell_rest(spelled, state.settings.inputMethod, shortened);
    const bool in_step =
        spelled.chars.size() == chars && (chars == 0 || spelled.chars.back().text_end == shortened.size());
    if (!in_step) {
        spelled.clear();
        return false;
    }
    if (shortened.empty()) {
        word_emptied_by_backspace(state);
        return true;
    }
    std::string& raw = state.scratch.rebuilt_keys;
    if (!spelled_keys_of(spelled, chars, raw) || !rebuild_accepted(state, raw, shortened)) {
        drop_word(state);
        return true;
    }
    word.raw_keys.swap(raw);
    word.on_screen_chars = chars;
    word.on_screen.resize(shortened.size());
    word.engine_output.resize(shortened.size());
    state.word_context.word_rebuilt_by_backspace = true;
    return true;
}

void shorten_current_word(HookState& state) {
    if (shorten_spelled_word(state)) return;
    // Looks into the screen text until that text is cut down to it.
    const std::string_view shortened = without_last_char(state.word.on_screen);
    state.word.engine_output.clear();

    auto decoded = decode_output(shortened, state.settings.outputEncoding);
    if (!decoded) return drop_word(state);
    if (decoded->empty()) return word_emptied_by_backspace(state);
    auto raw = to_raw_keys(state.settings.inputMethod, *decoded);
    if (!raw || !rebuild_accepted(state, *raw, *decoded)) return drop_word(state);

    state.word.raw_keys.assign(*raw);
    state.word.on_screen_chars = count_scalar_values(shortened);
    state.word.on_screen.resize(shortened.size());
    state.word.engine_output.assign(*decoded);
    state.word.spelled.clear();
    state.word_context.word_rebuilt_by_backspace = true;
}

std::optional<std::string> raw_keys_for_previous(HookState& state, const std::string& text, const std::string& raw) {
    if (!raw.empty() && raw == text) return raw;
    if (!raw.empty() && rebuild_accepted(state, raw, text)) return raw;
    auto rebuilt = to_raw_keys(state.settings.inputMethod, text);
    if (rebuilt && rebuild_accepted(state, *rebuilt, text)) return rebuilt;
    return std::nullopt;
}

void step_back_over_terminator(HookState& state) {
    if (state.previous.terminators_since == 0 || state.previous.text.empty()) return drop_everything(state);
    state.previous.terminators_since -= 1;
    state.capitals.capitalize_next = false;
    state.word_context.sentence_end = false;
    if (state.previous.terminators_since > 0) return;

    // The caret stands right behind the previous word again.
    std::string text = std::move(state.previous.text);
    std::string raw = std::move(state.previous.raw);
    state.previous.text.clear();
    state.previous.raw.clear();
    auto chosen = raw_keys_for_previous(state, text, raw);
    if (!chosen) return drop_everything(state);

    state.word.raw_keys.assign(*chosen);
    state.word.on_screen = encode_output(text, state.settings.outputEncoding);
    state.word.on_screen_chars = count_scalar_values(state.word.on_screen);
    state.word.engine_output = std::move(text);
    state.word.spelled.clear();
    state.word_context.last_terminator = U' ';
    state.word_context.word_broken_by_backspace = false;
    state.word_context.word_rebuilt_by_backspace = true;
}

}  // namespace

std::optional<OutputAction> commit_word(HookState& state, Terminator terminator) {
    const bool touched = state.word_context.word_broken_by_backspace || state.word_context.word_rebuilt_by_backspace;
    const bool skip_expansion = touched || follows_non_prose(state.word_context.last_terminator);
    state.word_context.word_broken_by_backspace = false;
    state.word_context.word_rebuilt_by_backspace = false;

    if (state.word.raw_keys.empty()) {
        clear_current_word(state);
        if (!state.previous.text.empty()) state.previous.terminators_since += 1;
        return std::nullopt;
    }

    // The word's three forms stay in the state's buffers until the end, so
    // that their storage serves the next word.
    const std::string& raw = state.word.raw_keys;
    const std::string& output = state.word.engine_output;

    std::optional<std::string> restored;
    if (!touched) {
        restored = english_restore(state.engine, raw, output);
        if (restored) {
            state.word_context.prev_word_language = WORD_ENGLISH;
        } else if (WordLanguage language = word_language(state.engine, raw, output); language != WORD_UNDECIDED) {
            state.word_context.prev_word_language = language;
        }
    }

    std::optional<std::string> expanded;
    if (!skip_expansion) expanded = expand_at_word_end(state.engine, raw, restored ? *restored : output);
    const std::optional<std::string>& chosen = expanded ? expanded : restored;
    const bool replaced = chosen.has_value() && *chosen != output;

    state.previous.text.assign(replaced ? *chosen : output);
    if (touched) {
        state.previous.raw.clear();
    } else {
        state.previous.raw.assign(raw);
    }
    state.previous.terminators_since = 1;

    std::optional<OutputAction> action;
    if (replaced) {
        std::string& enc = state.scratch.committed;
        encode_output_into(enc, *chosen, state.settings.outputEncoding);
        action.emplace();
        action->backspaces = word_screen_diff_into(state.word.on_screen, state.word.on_screen_chars, enc, action->text);
        if (terminator.resend_key == 1) {
            action->resend_key = 1;
            action->vk = terminator.vk;
        } else {
            append_utf8(action->text, static_cast<char32_t>(terminator.ch));
        }
    }
    clear_current_word(state);
    return action;
}

std::optional<OutputAction> handle_backspace(HookState& state) {
    if (!state.word.raw_keys.empty() && state.word.on_screen_chars != 0) {
        shorten_current_word(state);
    } else {
        step_back_over_terminator(state);
    }
    return std::nullopt;
}

}  // namespace quillon
