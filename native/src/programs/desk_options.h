// The command line of quillon-desk, the driver of the stand-in desktop:
//   quillon-desk [--settings FILE] [--app EXE] [--trace] [SCRIPT]
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "testing/standin/desktop_script.h"
#include "settings/settings.h"

namespace quillon {

struct DeskOptions {
    std::optional<std::string> settings_file;
    std::string app = "notepad.exe";
    bool trace = false;
    bool help = false;
    std::optional<std::string> script;
};

struct DeskUsageError {
    std::string message;
};

std::variant<DeskOptions, DeskUsageError> parse_desk_options(const std::vector<std::string>& args);

std::string desk_usage();

// The settings in FILE, read as the settings store reads settings.json: a
// file that is not a valid settings record gives the defaults, with a note
// saying why in `problem`. A file that cannot be read at all is an error.
struct DeskSettings {
    QuillonSettings settings;
    std::string problem;
};
std::variant<DeskSettings, DeskUsageError> read_desk_settings(const std::string& path);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

// The steps of a key script given on the command line, or the text that says
// where it goes wrong, for the program's usage error.
std::variant<std::vector<ScriptStep>, std::string> read_script_option(std::string_view script);

}  // namespace quillon
