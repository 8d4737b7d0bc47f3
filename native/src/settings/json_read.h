// What the JSON readers of the settings types answer (a Result: the value
// read, or the reader's error text; a reader that fails hands back no partial
// record), and the two styles in which the writers lay out their text.
#pragma once

#include <cstdint>

#include "platform/result.h"

namespace quillon {

// Compact: no whitespace at all (command replies). Pretty: one member or element
// per line, two spaces per level (settings.json and exported lists).
enum class JsonStyle : std::uint8_t { Compact, Pretty };

}  // namespace quillon
