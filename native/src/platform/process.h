// Port: the running program as the system knows it: the path of its
// executable (GetModuleFileNameW), whether it runs elevated (OpenProcessToken,
// GetTokenInformation with TokenElevation, CloseHandle) and the start of an
// elevated copy (ShellExecuteW with the verb "runas").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quillon {

class ProcessPort {
public:
    virtual ~ProcessPort() = default;

    // The executable's full path (UTF-8), or the system's text for the failure.
    virtual Result<std::string> executable_path() = 0;

    // True only when the process token says it runs elevated; false when the
    // token cannot be opened or asked.
    virtual bool is_elevated() = 0;

    // Starts `path` with the verb "runas", no arguments and no working folder,
    // after the user has answered the elevation prompt. The answer is what
    // ShellExecuteW returned, as an unsigned number: greater than 32 when the
    // program started, otherwise the system's error value (0 to 32).
    virtual std::uintptr_t start_elevated(std::string_view path) = 0;

    // What the failed restart tells the user about an answer of 32 or below:
    // the ShellExecuteW code, unless the system has something clearer to say.
    virtual std::string start_failure_text(std::uintptr_t answer) {
        return "ShellExecuteW failed with error code: " + std::to_string(answer);
    }

    // Empty where the program can be started with the system (the Run key);
    // elsewhere what the user is told instead of turning autostart on.
    virtual std::string no_autostart_text() { return {}; }
};

inline constexpr std::uintptr_t ELEVATED_START_OK_ABOVE = 32;

// This process: the Win32 one on Windows. Elsewhere, where the program never
// runs, a stand-in that is not elevated and whose elevated starts succeed.
ProcessPort& system_process();

}  // namespace quillon
