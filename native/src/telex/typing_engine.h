// TypingEngine: the engine record, built once from a settings record and
// never changed afterwards (a change of settings builds a new engine).
//
//   TypingEngine::create (settings): takes the settings over, fills
//   abbreviation_map (every entry, later wins, disabled ones included) and
//   auto_correct_map (the 21 built-in pairs).
// Every operation on the engine takes it by const reference; see
// "telex/engine.h" for the whole list of entry points.
#pragma once

#include "abbreviation/abbreviation_map.h"
#include "abbreviation/auto_correct_table.h"
#include "settings/settings.h"

namespace quillon {

struct TypingEngine {
    QuillonSettings settings;
    AbbreviationMap abbreviation_map;
    AutoCorrectMap auto_correct_map;

    static TypingEngine create(QuillonSettings settings);
};

}  // namespace quillon
