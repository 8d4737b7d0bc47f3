/*
 * Parses the quillon-desk command line and reads what it names. Option parsing yields filled
 * DeskOptions or a usage error; the settings reader turns an unreadable file into an error but an
 * invalid record into the defaults plus a note; the script reader turns a parse failure into a
 * message naming its byte offset.
 */
#include "programs/desk_options.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <optional>

namespace quillon {

std::string desk_usage() {
    return "usage: quillon-desk [--settings FILE] [--app EXE] [--trace] [SCRIPT]\n"
           "Types SCRIPT into a window of EXE (default notepad.exe) on a stand-in desktop\n"
           "through the input method and prints the window's text.\n"
           "  --settings FILE  settings read as settings.json is (defaults without it)\n"
           "  --app EXE        the program whose window is in front at the start\n"
           "  --trace          every key event and synthetic record on standard error\n"
           "SCRIPT: characters type themselves; tokens {BS} {Enter} {Tab} {Esc}\n"
           "{Ctrl+Shift} {Alt+Shift} {Ctrl+Space} {Click} {App:EXE} {Wait:MS}; {{ and }}\n"
           "for braces. Without SCRIPT, on a terminal: an interactive typing pad.\n";
}

std::variant<DeskOptions, DeskUsageError> parse_desk_options(const std::vector<std::string>& args) {
    DeskOptions options;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", and every argument after "--", is taken as the SCRIPT; e.g. `-- --trace`
        // gives the script "--trace".
        if (!options_ended && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--settings" || arg == "--app") {
                // The value is the next argument whatever it looks like, so `--app --trace` sets
                // app to "--trace".
                if (i + 1 >= args.size()) return DeskUsageError{arg + " needs a value"};
                const std::string& value = args[++i];
                if (value.empty()) return DeskUsageError{arg + " needs a non-empty value"};
                if (arg == "--settings") {
                    options.settings_file = value;
                } else {
                    options.app = value;
                }
            } else if (arg == "--trace") {
                options.trace = true;
            } else if (arg == "--help" || arg == "-h") {
                options.help = true;
            } else {
                return DeskUsageError{"unknown option " + arg};
            }
            continue;
        }
        // Only one positional argument is allowed, so a script the shell split into words fails
        // here instead of being joined.
        if (options.script) return DeskUsageError{"more than one SCRIPT given (quote the script as one argument)"};
        options.script = arg;
    }
    return options;
}

// A folder opens as a file on some systems and fails only when read, and the
// library may throw then.
std::optional<std::string> read_whole_file(const std::string& path) {
    try {
        // Binary mode keeps the bytes as stored, with no line-ending translation.
        std::ifstream file(path, std::ios::binary);
        if (!file) return std::nullopt;
        std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // bad() marks a read that failed midway; reaching the end of the file is not an error.
        if (file.bad()) return std::nullopt;
        return content;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::variant<DeskSettings, DeskUsageError> read_desk_settings(const std::string& path) {
    const std::optional<std::string> content = read_whole_file(path);
    if (!content) return DeskUsageError{"cannot read the settings file " + path};
    // A leading byte order mark is stripped before deserializing, so a file saved with one still
    // parses.
    Result<QuillonSettings> read = QuillonSettings::deserialize(without_byte_order_mark(*content));
    if (!read.ok()) {
        return DeskSettings{default_settings(), path + " is not a valid settings record: " + read.error};
    }
    return DeskSettings{std::move(*read.value), {}};
}

std::variant<std::vector<ScriptStep>, std::string> read_script_option(std::string_view script) {
    auto parsed = parse_desk_script(script);
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        // E.g. an error at offset 7 reads "bad script at byte 7: " followed by the parser's
        // message.
        return "bad script at byte " + std::to_string(error->offset) + ": " + error->message;
    }
    return std::get<std::vector<ScriptStep>>(std::move(parsed));
}

}  // namespace quillon
