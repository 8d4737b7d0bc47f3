// A folder of a test's own on the machine's disk, for tests of what the POSIX
// ports do with real files.
#pragma once

#ifndef _WIN32
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillon {

// A new, empty folder under the temporary folder, its name starting with
// `prefix`; empty when none could be made.
inline std::string make_temp_folder(std::string_view prefix) {
    std::string made = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(made.data()) == nullptr) return {};
    return made;
}

}  // namespace quillon
#endif
