// The tool and log commands: the page's log lines and the debug log, the
// version, the file dialogs and the two conversion tools.
#include "encoding/clipboard_text.h"
#include "encoding/convert_text.h"
#include "commands/command_body.h"
#include "commands/user_wait.h"
#include "hook/keyboard_side.h"
#include "app/debug_log.h"

namespace quillon {

namespace {

// The dialog's answer as the reply: the chosen path (remembered, so that the
// commands that take a path accept it), or null when the user cancelled or
// the dialog could not be shown.
Result<std::string> choose_file(CommandServices& services, CommandArgs& args, FileDialogKind kind) {
    const std::string filter_type = args.text("filterType");
    if (!args.ok()) return args.failure();
    const FileDialogFilter filter = filter_type == "json" ? FileDialogFilter::json : FileDialogFilter::text;
    FileDialogAnswer answer = [&] {
        const UserWait choosing;
        return services.ports.file_dialogs->choose_file(kind, filter);
    }();
    if (answer.kind == FileDialogAnswer::Kind::failed) {
        debug_log("file dialog failed with error " + std::to_string(answer.error));
    }
    if (answer.kind != FileDialogAnswer::Kind::chosen) return reply_value(nullptr);
    auto& chosen = kind == FileDialogKind::open ? services.chosen_files.opened : services.chosen_files.saved;
    chosen.insert(answer.path);
    return reply_value(answer.path);
}

}  // namespace

Result<std::string> log_js_command(CommandServices&, CommandArgs& args) {
    const std::string message = args.text("msg");
    if (!args.ok()) return args.failure();
    debug_log("[JS] " + message);
    return reply_null();
}

Result<std::string> get_debug_logs_command(CommandServices&, CommandArgs&) { return reply_value(take_debug_logs()); }

Result<std::string> get_version_command(CommandServices&, CommandArgs&) { return reply_value(QUILLON_VERSION); }

Result<std::string> select_open_file_dialog_command(CommandServices& services, CommandArgs& args) {
    return choose_file(services, args, FileDialogKind::open);
}

Result<std::string> select_save_file_dialog_command(CommandServices& services, CommandArgs& args) {
    return choose_file(services, args, FileDialogKind::save);
}

Result<std::string> convert_clipboard_command(CommandServices& services, CommandArgs& args) {
    const std::string from = args.text("fromEnc");
    const std::string to = args.text("toEnc");
    if (!args.ok()) return args.failure();
    const std::optional<std::string> text = read_clipboard_text(*services.ports.clipboard);
    if (!text) return reply_error("Clipboard is empty or does not contain valid text");
    if (!write_clipboard_text(*services.ports.clipboard, convert_text(*text, from, to))) {
        return reply_error("Failed to write converted text back to clipboard");
    }
    return reply_null();
}

Result<std::string> convert_file_command(CommandServices& services, CommandArgs& args) {
    const std::string path = args.text("filePath");
    const std::string from = args.text("fromEnc");
    const std::string to = args.text("toEnc");
    if (!args.ok()) return args.failure();
    if (!was_chosen(services.chosen_files.opened, path)) return reply_error(std::string(UNCHOSEN_FILE_TEXT));
    Result<std::string> content = read_utf8_file(*services.ports.files, path);
    if (!content.ok()) return reply_error("Failed to read file: " + content.error);
    // The user's only copy: the converted text replaces it in one step or not at all.
    Outcome written = replace_file_content(*services.ports.files, path, convert_text(*content.value, from, to));
    if (!written.ok()) return reply_error("Failed to write file: " + written.error);
    return reply_null();
}

}  // namespace quillon
