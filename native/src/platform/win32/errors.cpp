/*
 * Turns a Windows error code into the system's message in UTF-8, trimmed of trailing line breaks
 * and spaces, or into a fallback that names the code when the system has no text.
 */
#include "platform/win32/errors.h"

#include "platform/win32/text.h"

namespace quillon {

std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) text = utf8_from_wide(std::wstring_view(buffer, length));
    // The buffer that FormatMessageW allocated is released with LocalFree.
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty()) text = "Windows error " + std::to_string(code);
    return text;
}

}  // namespace quillon
