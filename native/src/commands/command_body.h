// What a command's body works with: its arguments, decoded in the order of
// its table row; the shapes of its replies; the check of the files it may
// touch. And the bodies themselves, by table row. Internal to the commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/commands.h"

namespace quillon {

// Reads the arguments one key at a time. The first missing or ill-typed key
// makes the argument error; the reads after it answer empty values and the
// command must not run.
class CommandArgs {
public:
    CommandArgs(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

    std::string text(std::string_view key);
    bool boolean(std::string_view key);
    // A JSON integer of at least 0; negative and fractional numbers are refused.
    std::uint64_t index(std::string_view key);

    const nlohmann::json& all() const { return args_; }
    std::string_view command() const { return command_; }
    bool ok() const { return error_.empty(); }
    // "invalid args `KEY` for command `NAME`: " and the reason.
    CommandReply failure() const;

private:
    // The key's value, or null after recording the error for an absent key.
    const nlohmann::json* find(std::string_view key);
    void fail(std::string_view key, std::string reason);

    std::string_view command_;
    const nlohmann::json& args_;
    std::string error_;
};

CommandReply reply_null();
CommandReply reply_value(const nlohmann::json& value);
CommandReply reply_settings(const QuillonSettings& settings);
CommandReply reply_error(std::string text);

using CommandBody = CommandReply (*)(CommandContext&, CommandArgs&);

// The bodies, by table row.
CommandReply get_settings_command(CommandContext&, CommandArgs&);
CommandReply save_settings_command(CommandContext&, CommandArgs&);
CommandReply toggle_language_command(CommandContext&, CommandArgs&);
CommandReply get_vietnamese_mode_command(CommandContext&, CommandArgs&);
CommandReply add_abbreviation_command(CommandContext&, CommandArgs&);
CommandReply delete_abbreviation_command(CommandContext&, CommandArgs&);
CommandReply import_abbreviations_command(CommandContext&, CommandArgs&);
CommandReply export_abbreviations_command(CommandContext&, CommandArgs&);
CommandReply log_js_command(CommandContext&, CommandArgs&);
CommandReply get_debug_logs_command(CommandContext&, CommandArgs&);
CommandReply get_version_command(CommandContext&, CommandArgs&);
CommandReply select_open_file_dialog_command(CommandContext&, CommandArgs&);
CommandReply select_save_file_dialog_command(CommandContext&, CommandArgs&);
CommandReply convert_clipboard_command(CommandContext&, CommandArgs&);
CommandReply convert_file_command(CommandContext&, CommandArgs&);
CommandReply set_autostart_command(CommandContext&, CommandArgs&);
CommandReply is_running_as_admin_command(CommandContext&, CommandArgs&);
CommandReply restart_as_admin_command(CommandContext&, CommandArgs&);

// Whether one of this run's dialogs of that kind returned exactly `path`.
bool was_chosen(const std::set<std::string, std::less<>>& chosen, std::string_view path);

// The file's whole content when it is UTF-8 text, or the cause of the failure.
FileText read_utf8_file(FileSystem& files, std::string_view path);

// The refusal of a path that none of this run's dialogs of that kind returned.
inline constexpr std::string_view UNCHOSEN_FILE_TEXT =
    "Refused: the file was not chosen in this program's file dialog";

}  // namespace quillon
