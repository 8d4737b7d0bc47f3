// The system's own description of a Windows error code, as the user sees it.
#pragma once

#include <windows.h>

#include <string>

namespace quillon {

// FormatMessageW's text for `code` without its trailing line break, or
// "Windows error " and the code when the system has none.
std::string system_message(DWORD code);

}  // namespace quillon
