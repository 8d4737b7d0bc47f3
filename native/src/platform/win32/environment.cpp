// The environment port over Win32.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/win32/text.h"

namespace quillon {

namespace {

class Win32Environment final : public Environment {
public:
    // Reads into a 256-unit buffer. When the value does not fit, the call returns the size it
    // needs, counting the terminator, so the buffer grows to that size and the call repeats. For a
    // 300-character value, 301 comes back, the buffer becomes 301 and the retry returns 300.
    std::optional<std::u16string> variable(std::u16string_view name) override {
        const std::wstring wide_name = to_wide(name);
        std::vector<wchar_t> value(256);
        for (;;) {
            // Cleared so that the error read after a zero length comes from this call.
            SetLastError(ERROR_SUCCESS);
            const DWORD length =
                GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
            if (length == 0) {
                // An empty value is set; a missing one reports ERROR_ENVVAR_NOT_FOUND.
                if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
                return std::u16string();
            }
            if (length < value.size()) return std::u16string(value.begin(), value.begin() + length);
            value.resize(length);
        }
    }
};

}  // namespace

Environment& system_environment() {
    static Win32Environment environment;
    return environment;
}

}  // namespace quillon
