/*
 * Implements the environment-files port over Win32: it reads an environment variable with a buffer
 * that grows until the value fits, deletes a file, or appends bytes to a file, and reports failure
 * as an empty optional or false. One static instance, made on the first call to
 * system_environment_files, serves every caller.
 */
#include "platform/environment_files.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_text.h"

namespace quillon {

namespace {

class Win32EnvironmentFiles final : public EnvironmentFiles {
public:
    std::optional<std::u16string> environment_variable(std::u16string_view name) override {
        const std::wstring wide_name = to_wide(name);
        std::vector<wchar_t> value(256);
        for (;;) {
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

    bool delete_file(std::string_view path) override {
        return DeleteFileW(to_wide(path).c_str()) != 0;
    }

    bool append_to_file(std::string_view path, std::string_view bytes) override {
        // OPEN_ALWAYS creates a missing file and FILE_APPEND_DATA puts each write at its end; the
        // share flags let other handles read, write or delete the file meanwhile.
        const HANDLE file = CreateFileW(to_wide(path).c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        // A single WriteFile call; fewer bytes written than given counts as failure.
        return ok != 0 && written == bytes.size();
    }
};

}  // namespace

EnvironmentFiles& system_environment_files() {
    static Win32EnvironmentFiles environment;
    return environment;
}

}  // namespace quillon
