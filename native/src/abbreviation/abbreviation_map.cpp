/*
 * Normalizes triggers into map keys and stores each entry under its key.
 */
#include "abbreviation/abbreviation_map.h"

#include <utility>

#include "abbreviation/text_case.h"

namespace quillon {

std::string abbreviation_key(std::string_view trigger) { return lower_text(trim_text(trigger)); }

void insert_abbreviation(AbbreviationMap& map, AbbreviationEntry entry) {
    // Computed before the entry is moved, since the move leaves its trigger in an unspecified
    // state.
    std::string key = abbreviation_key(entry.trigger);
    map.insert_or_assign(std::move(key), std::move(entry));
}

}  // namespace quillon
