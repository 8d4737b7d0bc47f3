// The longest replacement the keyboard side types. A replacement goes out as
// one send from inside the keyboard hook, which holds the hook for as long as
// the system takes to insert it; a hook that answers later than the system's
// timeout (300 ms by default on Windows) is removed without notice, and the
// input method stops for good. Under Wine one send through the real hook
// typed MEASURED_UNITS_WITHIN_50_MS UTF-16 units within 50 ms; the limit keeps
// a wide margin below that, so that a slow machine stays far inside the
// timeout.
//
// The commands refuse longer replacements; longer ones already in a settings
// file are kept there but never expanded (the keyboard side's engine holds
// them disabled).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace quillon {

inline constexpr std::size_t MAX_REPLACEMENT_UNITS = 1000;

// Whether the replacement is at most MAX_REPLACEMENT_UNITS UTF-16 units long.
bool replacement_fits(std::string_view replacement);

// The triggers of the abbreviations whose replacement does not fit.
std::vector<std::string> triggers_too_long_to_expand(const QuillonSettings& settings);

// The settings for the keyboard side's engine: a copy in which every entry
// whose replacement does not fit is disabled and emptied, so that it still
// hides an earlier entry of its trigger, as a disabled entry does.
QuillonSettings settings_for_engine(const QuillonSettings& settings);

}  // namespace quillon
