// The process port: the executable's path, the token's elevation and the
// elevated start through the shell.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/ports.h"
#include "platform/win32/shell_records.h"
#include "platform/win32/text.h"

namespace quillon {

// The "runas" verb makes the shell ask for elevation. No parameters or working directory are
// passed, and the started window is shown normally.
ElevatedStartCall elevated_start_call(std::string_view path) {
    return ElevatedStartCall{L"runas", to_wide(path), nullptr, nullptr, SW_SHOW};
}

namespace {

class Win32Process final : public ProcessPort {
public:
    Result<std::string> executable_path() override {
        // A path may be longer than MAX_PATH; the buffer grows until it fits.
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0) return Result<std::string>::failure(system_message(GetLastError()));
            // A truncated path fills the whole buffer, so the length equals its size. Only a
            // shorter length means the whole path was read.
            if (length < buffer.size()) {
                return Result<std::string>::success(utf8_from_wide(std::wstring_view(buffer.data(), length)));
            }
            // Sizes go 260, 520, 1040 and so on up to 16640, then 33280. Once the buffer is at or
            // past 32768 units, a still-truncated path fails with the insufficient-buffer message.
            if (buffer.size() >= 32768) return Result<std::string>::failure(system_message(ERROR_INSUFFICIENT_BUFFER));
            buffer.resize(buffer.size() * 2);
        }
    }

    bool is_elevated() override {
        HANDLE token = nullptr;
        // Any failure to open or query the token counts as not elevated.
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        TOKEN_ELEVATION elevation{};
        DWORD returned = 0;
        const BOOL asked = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &returned);
        // The token is closed before the result is read, so neither return path leaks it.
        CloseHandle(token);
        return asked && elevation.TokenIsElevated != 0;
    }

    std::uintptr_t start_elevated(std::string_view path) override {
        const ElevatedStartCall call = elevated_start_call(path);
        const HINSTANCE result =
            ShellExecuteW(nullptr, call.verb, call.file.c_str(), call.parameters, call.directory, call.show);
        // The shell's HINSTANCE comes back as an integer. ShellExecuteW gives values above 32 on
        // success and smaller error codes on failure; callers judge which.
        return reinterpret_cast<std::uintptr_t>(result);
    }
};

}  // namespace

ProcessPort& system_process() {
    static Win32Process process;
    return process;
}

}  // namespace quillon
