// The command table and the dispatcher: exact names, arguments decoded in
// table order, one reply per call.
#include <array>
#include <exception>
#include <mutex>

#include "commands/command_body.h"
#include "text/utf.h"

namespace quillon {

namespace {

struct CommandRow {
    std::string_view name;
    CommandBody body;
};

constexpr std::array<CommandRow, 18> COMMANDS = {{
    {"get_settings", get_settings_command},
    {"save_settings", save_settings_command},
    {"toggle_language", toggle_language_command},
    {"get_vietnamese_mode", get_vietnamese_mode_command},
    {"add_abbreviation", add_abbreviation_command},
    {"delete_abbreviation", delete_abbreviation_command},
    {"import_abbreviations", import_abbreviations_command},
    {"export_abbreviations", export_abbreviations_command},
    {"log_js", log_js_command},
    {"get_debug_logs", get_debug_logs_command},
    {"get_version", get_version_command},
    {"select_open_file_dialog", select_open_file_dialog_command},
    {"select_save_file_dialog", select_save_file_dialog_command},
    {"convert_clipboard", convert_clipboard_command},
    {"convert_file", convert_file_command},
    {"set_autostart", set_autostart_command},
    {"is_running_as_admin", is_running_as_admin_command},
    {"restart_as_admin", restart_as_admin_command},
}};

const CommandRow* find_command(std::string_view name) {
    for (const CommandRow& row : COMMANDS) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// One call at a time, whichever thread the shell delivers it on.
std::mutex& dispatch_mutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

Result<std::string> dispatch_command(CommandServices& services, std::string_view name, std::string_view args_json) {
    const CommandRow* row = find_command(name);
    // The name comes from the page, which shows the reply: only its start is echoed.
    if (row == nullptr) return reply_error("Command " + shortened_for_echo(name) + " not found");

    // No exception leaves the parse: a text that is not JSON is an argument error.
    nlohmann::json args = nlohmann::json::parse(args_json, nullptr, false);
    if (args.is_discarded()) {
        return reply_error("invalid args for command `" + std::string(name) + "`: the arguments are not a JSON text");
    }

    const std::lock_guard<std::mutex> one_at_a_time(dispatch_mutex());
    CommandArgs decoder(row->name, args);
    try {
        return row->body(services, decoder);
    } catch (const std::exception& failure) {
        // A holder of AppState that this left has poisoned it on the way out.
        return reply_error("Command " + std::string(name) + " failed: " + failure.what());
    } catch (...) {
        return reply_error("Command " + std::string(name) + " failed");
    }
}

}  // namespace quillon
