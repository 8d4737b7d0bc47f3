#include "platform/environment_files.h"

#ifndef _WIN32

#include "platform/standin/environment_files.h"

namespace quillon {

// The program runs only on Windows (platform/win32/environment_files.cpp);
// elsewhere there is nothing to log to, so the writer finds no TEMP.
EnvironmentFiles& system_environment_files() {
    static StandinEnvironmentFiles no_environment;
    return no_environment;
}

}  // namespace quillon

#endif
