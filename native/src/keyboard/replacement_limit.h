// The longest replacement the keyboard side types. A replacement goes out as
// one send from inside the keyboard hook, which holds the hook for as long as
// the system takes to insert it; a hook that answers later than the system's
// timeout (300 ms by default on Windows) is removed without notice, and the
// input method stops for good. A 10 MB replacement held the hook for tens of
// seconds.
//
// Measured through the real hook under Wine on a machine under heavy load
// (the Win32 hook test, QUILLON_MEASURE_SEND=1): the Space that ends a trigger
// took 12-35 ms with a replacement of one unit and 43-85 ms with eight, so
// only about 4 UTF-16 units fit within 50 ms there. That cost is Wine's own:
// it hands every injected record to the hook and waits for its answer, even a
// correction of one word takes tens of milliseconds, and no useful limit
// keeps Wine within 50 ms. On Windows a send is expected to cost a few
// microseconds a record (not measured here), so the limit below (about 2 000
// records with the trigger's backspaces) should stay well inside the timeout
// while keeping a signature or an address typeable; it stops the
// replacements that held the hook for seconds.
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
