// The page bridge script (src/bridge.js), packed into the program at build time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillon {

// The file's bytes, as packed.
std::span<const std::uint8_t> native_bridge_script_bytes();

// The same bytes as text (the file is UTF-8).
std::string_view native_bridge_script();

}  // namespace quillon
