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
class CommandArgs : public ArgumentReader {
public:
    CommandArgs(std::string_view command, const nlohmann::json& args) : ArgumentReader(args), command_(command) {}

    std::string text(std::string_view key);
    bool boolean(std::string_view key);
    // A JSON integer of at least 0; negative and fractional numbers are refused.
    std::uint64_t index(std::string_view key);

    std::string_view command() const { return command_; }

private:
    // The key's value, or null after recording the error for an absent key.
    const nlohmann::json* find(std::string_view key);
    // Refuses with "invalid args `KEY` for command `NAME`: " and the reason.
    void fail(std::string_view key, std::string reason);

    std::string_view command_;
};

Result<std::string> reply_null();
Result<std::string> reply_settings(const QuillonSettings& settings);

using CommandBody = Result<std::string> (*)(CommandServices&, CommandArgs&);

// The bodies, by table row.
Result<std::string> get_settings_command(CommandServices&, CommandArgs&);
Result<std::string> save_settings_command(CommandServices&, CommandArgs&);
Result<std::string> toggle_language_command(CommandServices&, CommandArgs&);
Result<std::string> get_vietnamese_mode_command(CommandServices&, CommandArgs&);
Result<std::string> add_abbreviation_command(CommandServices&, CommandArgs&);
Result<std::string> delete_abbreviation_command(CommandServices&, CommandArgs&);
Result<std::string> import_abbreviations_command(CommandServices&, CommandArgs&);
Result<std::string> export_abbreviations_command(CommandServices&, CommandArgs&);
Result<std::string> log_js_command(CommandServices&, CommandArgs&);
Result<std::string> get_debug_logs_command(CommandServices&, CommandArgs&);
Result<std::string> get_version_command(CommandServices&, CommandArgs&);
Result<std::string> select_open_file_dialog_command(CommandServices&, CommandArgs&);
Result<std::string> select_save_file_dialog_command(CommandServices&, CommandArgs&);
Result<std::string> convert_clipboard_command(CommandServices&, CommandArgs&);
Result<std::string> convert_file_command(CommandServices&, CommandArgs&);
Result<std::string> set_autostart_command(CommandServices&, CommandArgs&);
Result<std::string> is_running_as_admin_command(CommandServices&, CommandArgs&);
Result<std::string> restart_as_admin_command(CommandServices&, CommandArgs&);

// Whether one of this run's dialogs of that kind returned exactly `path`.
bool was_chosen(const std::set<std::string, std::less<>>& chosen, std::string_view path);

// The file's whole content when it is UTF-8 text, or the cause of the failure.
Result<std::string> read_utf8_file(FileSystem& files, std::string_view path);

// The refusal of a path that none of this run's dialogs of that kind returned.
inline constexpr std::string_view UNCHOSEN_FILE_TEXT = "Refused: the file was not chosen in this program's file dialog";

}  // namespace quillon
