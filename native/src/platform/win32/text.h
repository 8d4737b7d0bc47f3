// Texts as the wide strings that the W functions of Windows take and give:
// on Windows wchar_t is one UTF-16 unit, so the conversions go through the
// shared UTF-16 helpers.
#pragma once

#include <string>
#include <string_view>

#include "text/utf.h"

namespace quillon {

inline std::wstring to_wide(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

inline std::wstring to_wide(std::string_view utf8) { return to_wide(utf8_to_utf16(utf8)); }

inline std::string utf8_from_wide(std::wstring_view text) {
    const std::u16string units(text.begin(), text.end());
    return utf16_to_utf8(units);
}

}  // namespace quillon
