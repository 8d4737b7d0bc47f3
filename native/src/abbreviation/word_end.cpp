/*
 * Picks the text that replaces a finished word: an enabled abbreviation matched on the raw keys
 * wins, otherwise the built-in auto-correct matched on the shown word, each adjusting the case to
 * how the word was typed.
 */
#include "abbreviation/word_end.h"

#include "abbreviation/text_case.h"
#include "telex/typing_engine.h"

namespace quillon {

std::optional<std::string> lookup_abbreviation(const AbbreviationMap& map, std::string_view raw) {
    const auto entry = map.find(abbreviation_key(raw));
    // A disabled entry counts as no match, so expand_at_word_end goes on to auto-correct.
    if (entry == map.end() || !entry->second.enabled) return std::nullopt;
    const AbbreviationEntry& abbreviation = entry->second;
    const std::string_view typed = trim_text(raw);
    // A lower-case trigger typed in ALL CAPS is taken for a shout, not the abbreviation.
    if (is_all_caps(typed) && !has_upper(abbreviation.trigger)) return std::nullopt;
    // Example: trigger "btw" typed "Btw" gets its replacement's first letter upper-cased; a
    // trigger stored with a capital first letter, or one typed in lower case, is returned as
    // stored.
    const bool keep_as_stored =
        starts_upper(trim_text(abbreviation.trigger)) || !starts_upper(typed) || is_all_caps(typed);
    if (keep_as_stored) return abbreviation.replacement;
    return upper_first(abbreviation.replacement);
}

std::optional<std::string> auto_correct(const AutoCorrectMap& map, std::string_view word) {
    const auto entry = map.find(lower_text(trim_text(word)));
    if (entry == map.end()) return std::nullopt;
    const std::string& correction = entry->second;
    if (is_all_caps(word)) return upper_text(correction);
    if (starts_upper(word)) return upper_first(correction);
    return correction;
}

std::optional<std::string> expand_at_word_end(const TypingEngine& engine, std::string_view raw,
                                              std::string_view shown) {
    const QuillonSettings& settings = engine.settings;
    if (settings.abbreviationsEnabled) {
        if (auto replacement = lookup_abbreviation(engine.abbreviation_map, raw)) return replacement;
    }
    // Auto-correct looks up the shown text, not the raw keys, and is skipped when the keys were
    // typed in ALL CAPS.
    if (is_all_caps(raw) || !settings.autoCorrect) return std::nullopt;
    auto corrected = auto_correct(engine.auto_correct_map, shown);
    // A correction that is the word itself changes nothing on the screen.
    if (corrected && *corrected == shown) return std::nullopt;
    return corrected;
}

}  // namespace quillon
