// The commands that read or change the settings held for the commands
// (AppState), settings.json and the keyboard side's copy.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state_lock.h"
#include "commands/command_body.h"
#include "hook/keyboard_side.h"
#include "keyboard/replacement_limit.h"
#include "settings/settings_store.h"
#include "text/utf.h"
#include "app/debug_log.h"

namespace quillon {

namespace {

Result<std::string> lock_error() { return reply_error(std::string(POISONED_LOCK_TEXT)); }

// A replacement longer than the keyboard side can type in one go would hold
// the keyboard hook past the system's patience: refused with the limit named.
std::string replacement_too_long_text(std::string_view trigger) {
    return "The replacement of \"" + shortened_for_echo(trigger) + "\" is too long: an abbreviation can type at most " +
           std::to_string(MAX_REPLACEMENT_UNITS) + " characters (UTF-16 units)";
}

// The first entry whose replacement is too long, if any.
const AbbreviationEntry* first_too_long(const std::vector<AbbreviationEntry>& entries) {
    for (const AbbreviationEntry& entry : entries) {
        if (!replacement_fits(entry.replacement)) return &entry;
    }
    return nullptr;
}

// write_settings on the services' file system; a kept copy of an unreadable
// settings.json is noted in the debug log.
SettingsWrite write_stored(CommandServices& services, const QuillonSettings& settings) {
    FileSystem& files = *services.ports.files;
    SettingsWrite write = services.settings_place ? write_settings(settings, files, *services.settings_place)
                                                  : write_settings(settings, files);
    if (!write.backup_note.empty()) debug_log(write.backup_note);
    return write;
}

// After a change of the stored abbreviation list: write settings.json, then
// hand the record to the keyboard side and reply it. A failed write puts the
// previous list back, so that AppState keeps what the page still shows.
Result<std::string> store_abbreviations(CommandServices& services, AppStateGuard& guard,
                                        std::vector<AbbreviationEntry> previous) {
    SettingsWrite write = write_stored(services, guard.settings());
    if (!write.file.ok()) {
        guard.settings().abbreviations = std::move(previous);
        return reply_error(std::move(write.file.error));
    }
    update_keyboard_settings(guard.settings().clone());
    return reply_settings(guard.settings());
}

}  // namespace

Result<std::string> get_settings_command(CommandServices& services, CommandArgs&) {
    AppStateGuard guard(services.app_state);
    if (guard.poisoned()) return lock_error();
    return reply_settings(guard.settings());
}

Result<std::string> save_settings_command(CommandServices& services, CommandArgs& args) {
    Result<QuillonSettings> read = settings_from_command_arg(args.all());
    if (!read.ok()) return reply_error(std::move(read.error));
    AppStateGuard guard(services.app_state);
    if (guard.poisoned()) return lock_error();
    guard.settings() = read.value->clone();
    SettingsWrite write = write_stored(services, guard.settings());
    // A failed write keeps the new record in AppState; the keyboard side keeps
    // its previous settings.
    if (!write.file.ok()) return reply_error(std::move(write.file.error));
    update_keyboard_settings(std::move(*read.value));
    return reply_null();
}

Result<std::string> toggle_language_command(CommandServices& services, CommandArgs&) {
    // HOOK_STATE is taken and released before AppState.
    const bool effective_mode = toggle_keyboard_language();
    // In a game the toggle flips the in-game override; what is stored is the
    // mode that holds outside games.
    const bool plain_mode = current_vietnamese_mode();
    AppStateGuard guard(services.app_state);
    if (!guard.poisoned()) {
        guard.settings().enabled = plain_mode;
        SettingsWrite write = write_stored(services, guard.settings());
        if (!write.file.ok()) debug_log("toggle_language: settings not saved: " + write.file.error);
    }
    return reply_value(effective_mode);
}

Result<std::string> get_vietnamese_mode_command(CommandServices&, CommandArgs&) {
    return reply_value(current_vietnamese_mode());
}

Result<std::string> add_abbreviation_command(CommandServices& services, CommandArgs& args) {
    std::string trigger = args.text("trigger");
    std::string replacement = args.text("replacement");
    if (!args.ok()) return args.failure();
    if (!replacement_fits(replacement)) return reply_error(replacement_too_long_text(trigger));
    AppStateGuard guard(services.app_state);
    if (guard.poisoned()) return lock_error();
    std::vector<AbbreviationEntry> previous = guard.settings().abbreviations;
    guard.settings().abbreviations.push_back(AbbreviationEntry::make(std::move(trigger), std::move(replacement)));
    return store_abbreviations(services, guard, std::move(previous));
}

Result<std::string> delete_abbreviation_command(CommandServices& services, CommandArgs& args) {
    const std::uint64_t index = args.index("index");
    if (!args.ok()) return args.failure();
    AppStateGuard guard(services.app_state);
    if (guard.poisoned()) return lock_error();
    std::vector<AbbreviationEntry>& entries = guard.settings().abbreviations;
    std::vector<AbbreviationEntry> previous = entries;
    // An index past the end removes nothing; the record is still written and applied.
    if (index < entries.size()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    return store_abbreviations(services, guard, std::move(previous));
}

Result<std::string> import_abbreviations_command(CommandServices& services, CommandArgs& args) {
    const std::string path = args.text("filePath");
    if (!args.ok()) return args.failure();
    if (!was_chosen(services.chosen_files.opened, path)) return reply_error(std::string(UNCHOSEN_FILE_TEXT));
    Result<std::string> content = read_utf8_file(*services.ports.files, path);
    if (!content.ok()) return reply_error("Failed to read import file: " + content.error);
    Result<std::vector<AbbreviationEntry>> read = abbreviations_from_json_text(without_byte_order_mark(*content.value));
    if (!read.ok()) return reply_error("JSON parsing error (invalid format): " + read.error);
    if (const AbbreviationEntry* entry = first_too_long(*read.value)) {
        return reply_error(replacement_too_long_text(entry->trigger));
    }
    AppStateGuard guard(services.app_state);
    if (guard.poisoned()) return lock_error();
    std::vector<AbbreviationEntry> previous = std::exchange(guard.settings().abbreviations, std::move(*read.value));
    return store_abbreviations(services, guard, std::move(previous));
}

Result<std::string> export_abbreviations_command(CommandServices& services, CommandArgs& args) {
    const std::string path = args.text("filePath");
    if (!args.ok()) return args.failure();
    if (!was_chosen(services.chosen_files.saved, path)) return reply_error(std::string(UNCHOSEN_FILE_TEXT));
    AppStateGuard guard(services.app_state);
    if (guard.poisoned()) return lock_error();
    const std::string text = abbreviations_to_pretty_json(guard.settings().abbreviations);
    // The old file stays whole until the new one is complete.
    Outcome written = replace_file_content(*services.ports.files, path, text);
    if (!written.ok()) return reply_error("Failed to write export file: " + written.error);
    return reply_null();
}

}  // namespace quillon
