// The command line of quillon on Linux, where it runs on the stand-in
// desktop with its pages in Chromium:
//   quillon [--background] [--page-port N] [--control-secret S] [--settings FILE]
//           [--instance-lock PATH] [--no-browser] [--browser EXE] [--app EXE] [--script SCRIPT]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillon {

// Where the control secret may come from instead of the command line, so
// that it does not show in the process list.
inline constexpr const char* CONTROL_SECRET_VARIABLE = "QUILLON_CONTROL_SECRET";

struct QuillonOptions {
    std::optional<std::uint16_t> page_port;  // none: the program's own port
    std::string control_secret;              // empty: no control channel
    std::optional<std::string> settings_file;
    std::optional<std::string> instance_lock;
    bool background = false;
    bool no_browser = false;
    std::optional<std::string> browser;  // none: Chromium where Debian puts it
    bool help = false;
    std::string app = "notepad.exe";
    std::optional<std::string> script;
};

struct QuillonUsageError {
    std::string message;
};

// `args` without the program's path. `secret_variable` is the environment's
// value of CONTROL_SECRET_VARIABLE, if set; the option wins over it.
std::variant<QuillonOptions, QuillonUsageError> parse_quillon_options(const std::vector<std::string>& args,
                                                                      const char* secret_variable);

std::string quillon_usage();

}  // namespace quillon
