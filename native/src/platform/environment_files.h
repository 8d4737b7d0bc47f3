// Environment-and-file port for the debug log: reads one environment variable
// and deletes or appends to a file by path. Paths are UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

class EnvironmentFiles {
public:
    virtual ~EnvironmentFiles() = default;

    // The variable's value as the system holds it (UTF-16 units, possibly not
    // valid Unicode), or none when it is not set.
    virtual std::optional<std::u16string> environment_variable(std::u16string_view name) = 0;

    // False when the file could not be deleted (for example, it does not exist).
    virtual bool delete_file(std::string_view path) = 0;

    // Opens the file for appending (creating it when missing, sharing it for
    // reading, writing and deleting), writes the bytes and closes it again.
    // False when it could not be opened or the write failed.
    virtual bool append_to_file(std::string_view path, std::string_view bytes) = 0;
};

// The program's own environment and file system. Off Windows, where the
// program never runs, this is an environment without variables, so that the
// log writer of a test build writes nothing.
EnvironmentFiles& system_environment_files();

}  // namespace quillon
