// The conversion tools: whole texts re-encoded by way of Unicode between
// precomposed Unicode, Unicode with combining marks, VNI and TCVN3. Legacy text
// is handled as the characters its bytes show in Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Converts `text` from the encoding named `from` to the one named `to`:
// "UNICODE", "COMPOSITE", "VNI" or "TCVN3", exactly; any other name acts as
// "UNICODE". Never fails: characters that no pair holds pass unchanged. Besides
// the pairs, each legacy direction knows every letter as the keyboard types it:
// VNI's single-byte Ỵ ỵ read back, and TCVN3 writes a toned capital as its small letter.
std::string convert_text(std::string_view text, std::string_view from, std::string_view to);

// One pass each; a character made by a step is never read again, and bytes that
// are not UTF-8 pass through untouched.
std::string vni_to_unicode(std::string_view text);
std::string tcvn3_to_unicode(std::string_view text);
std::string unicode_to_vni(std::string_view text);
std::string unicode_to_tcvn3(std::string_view text);

}  // namespace quillon
