// Canonical composition and decomposition (NFC and NFD of UAX #15), by utf8proc.
// Malformed UTF-8 reads as U+FFFD, as everywhere at the module's boundary.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Appends the canonical decomposition of `text` to `out`. Short words need no
// heap memory beyond what `out` already holds.
void append_canonical_decomposition(std::string& out, std::string_view text);
void append_canonical_composition(std::string& out, std::string_view text);

std::string canonical_decomposition(std::string_view text);
std::string canonical_composition(std::string_view text);

}  // namespace quillon
