// Port: the program's environment variables, which name the folder the debug
// log goes to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillon {

class Environment {
public:
    virtual ~Environment() = default;

    // The variable's value as the system holds it (UTF-16 units, possibly not
    // valid Unicode), or none when it is not set.
    virtual std::optional<std::u16string> variable(std::u16string_view name) = 0;
};

// The process's own environment. Off Windows, where the program never runs,
// an environment without variables, so that the log writer of a test build
// finds no folder to write to.
Environment& system_environment();

}  // namespace quillon
