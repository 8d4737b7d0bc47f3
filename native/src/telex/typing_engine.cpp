#include "telex/typing_engine.h"

#include <utility>

namespace quillon {

TypingEngine TypingEngine::create(QuillonSettings settings) {
    TypingEngine engine;
    // Later entries win, disabled ones included: a disabled repeat hides the earlier entry.
    for (const AbbreviationEntry& entry : settings.abbreviations) insert_abbreviation(engine.abbreviation_map, entry);
    engine.auto_correct_map = auto_correct_table();
    engine.settings = std::move(settings);
    return engine;
}

}  // namespace quillon
