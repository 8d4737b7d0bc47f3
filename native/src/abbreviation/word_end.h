// Word-end replacements: the user's abbreviations and the auto-correct table.
//
//   lookup_abbreviation (map, raw): the replacement for the raw keys of the
//     word (trimmed, lower-cased as key), adapted to the case the word was
//     typed in; nothing when absent or disabled.
//   auto_correct (map, word): the correction of the shown word adapted to its
//     case (ALL CAPS -> all upper case; Capitalised -> first letter upper);
//     nothing when the table has none, so that a word left alone is not copied.
//   expand_at_word_end (engine, raw, shown): the abbreviation (when
//     abbreviationsEnabled), else the auto-correction (when autoCorrect and the
//     raw keys are not ALL CAPS), else nothing.
// All texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "abbreviation/abbreviation_map.h"
#include "abbreviation/auto_correct_table.h"

namespace quillon {

struct TypingEngine;

std::optional<std::string> lookup_abbreviation(const AbbreviationMap& map, std::string_view raw);
std::optional<std::string> auto_correct(const AutoCorrectMap& map, std::string_view word);
std::optional<std::string> expand_at_word_end(const TypingEngine& engine, std::string_view raw, std::string_view shown);

}  // namespace quillon
