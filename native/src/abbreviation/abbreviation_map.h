// The user's abbreviations, keyed by trigger.
//
//   abbreviation_key (trigger): the trigger trimmed of Unicode white space
//     and lower-cased with the full case mappings.
//   insert_abbreviation (map, entry): stores the entry under its key,
//     replacing an entry already there (the later one wins, even disabled).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace quillon {

using AbbreviationMap = std::map<std::string, AbbreviationEntry, std::less<>>;

std::string abbreviation_key(std::string_view trigger);
void insert_abbreviation(AbbreviationMap& map, AbbreviationEntry entry);

}  // namespace quillon
