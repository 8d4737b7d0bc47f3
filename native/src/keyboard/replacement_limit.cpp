/*
 * Measures replacements in UTF-16 units against MAX_REPLACEMENT_UNITS. It can list the triggers
 * whose replacement is too long, or build the engine's copy of the settings with those entries
 * disabled and emptied; the settings passed in are left unchanged.
 */
#include "keyboard/replacement_limit.h"

#include "text/utf.h"

namespace quillon {

bool replacement_fits(std::string_view replacement) {
    // No longer text can fit in fewer UTF-16 units than a quarter of its bytes.
    if (replacement.size() / 4 > MAX_REPLACEMENT_UNITS) return false;
    // The full count runs only after the byte bound passes. A 5 000-byte text gives 5000 / 4 =
    // 1250 > 1000, so it is refused without being walked.
    return utf16_length(replacement) <= MAX_REPLACEMENT_UNITS;
}

std::vector<std::string> triggers_too_long_to_expand(const QuillonSettings& settings) {
    std::vector<std::string> triggers;
    for (const AbbreviationEntry& entry : settings.abbreviations) {
        if (!replacement_fits(entry.replacement)) triggers.push_back(entry.trigger);
    }
    return triggers;
}

QuillonSettings settings_for_engine(const QuillonSettings& settings) {
    QuillonSettings copy = settings.clone();
    for (AbbreviationEntry& entry : copy.abbreviations) {
        if (replacement_fits(entry.replacement)) continue;
        entry.enabled = false;
        entry.replacement.clear();
    }
    return copy;
}

}  // namespace quillon
