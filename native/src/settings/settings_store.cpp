#include "settings/settings_store.h"

#include <algorithm>
#include <optional>

#include "platform/file_path.h"

namespace quillon {

namespace {

bool is_relative(std::string_view path) {
    bool has_drive = path.size() >= 2 && path[1] == ':';
    bool rooted = !path.empty() && (path.front() == '\\' || path.front() == '/');
    return !has_drive && !rooted;
}

// roaming\<vendor>\<product>\config, or nothing when either application-data
// folder cannot be resolved (the local one is asked only for that reason).
std::optional<std::string> product_config_dir(FileSystem& files, std::string_view vendor, std::string_view product) {
    Result<std::string> local = files.known_folder(KnownFolder::LocalAppData);
    Result<std::string> roaming = files.known_folder(KnownFolder::RoamingAppData);
    if (!local.ok() || !roaming.ok()) return std::nullopt;
    return join_path(join_path(join_path(*roaming.value, vendor), product), "config");
}

// What an existing settings.json holds: a record, or why it does not.
struct FileVerdict {
    std::optional<QuillonSettings> settings;
    std::string problem;
    // The bytes, when the file could be read at all: what a backup keeps.
    std::optional<std::string> content;
    // Why it could not be read, when it could not.
    std::string read_error;
};

// `path` is the settings file as named, `target` the file it is or leads to.
FileVerdict examine_settings_file(FileSystem& files, const std::string& path, const std::string& target) {
    Result<std::string> content = files.read_file(target);
    if (!content.ok()) {
        const std::string what = target == path ? path : path + " is a link to " + target + ", which";
        return {std::nullopt, what + " could not be read: " + content.error, std::nullopt, content.error};
    }
    Result<QuillonSettings> read = QuillonSettings::deserialize(without_byte_order_mark(*content.value));
    if (!read.ok()) {
        return {std::nullopt, path + " is not a valid settings record: " + read.error, std::move(content.value), {}};
    }
    return {std::move(read.value), {}, {}, {}};
}

std::string backup_path(const std::string& target) { return target + ".bak"; }

// The one-time copy of the earlier product's settings. Only for a file that is
// certainly absent: any other failure to look at ours may hide a file that a
// copy must not replace.
bool copy_earlier_product_file(FileSystem& files, const std::string& folder, const std::string& path) {
    std::optional<std::string> earlier_folder = product_config_dir(files, "tarrow", "Tarrow");
    if (!earlier_folder) return false;
    std::string earlier = join_path(*earlier_folder, SETTINGS_FILE_NAME);
    if (files.stat(earlier).kind != PathKind::File) return false;
    files.create_folders(folder);
    if (!files.copy_file(earlier, path, CopyMode::KeepExisting).ok()) return false;
    // The copy takes over the earlier file's attributes; a read-only one would
    // make every later save fail.
    files.clear_read_only(path);
    return true;
}

SettingsLoad load_present_file(FileSystem& files, const std::string& path, const std::string& target) {
    FileVerdict verdict = examine_settings_file(files, path, target);
    if (verdict.settings) return SettingsLoad{std::move(*verdict.settings), {}, {}};
    std::string next_save;
    if (verdict.content) {
        next_save = "the first change saved keeps the file as " + backup_path(target);
    } else if (files.stat(target).kind == PathKind::Missing) {
        next_save = "the first change saved creates " + target;
    } else {
        next_save = "changes are not saved over it";
    }
    return SettingsLoad{default_settings(), std::move(verdict.problem), std::move(next_save)};
}

// Loads the file at `path`, following a link there, once an absent file has
// had its chance (`fill_absent`, which answers whether it made one).
template <typename FillAbsent>
SettingsLoad load_settings_file(FileSystem& files, const std::string& path, FillAbsent fill_absent) {
    const Result<std::string> target = files.resolve_links(path);
    if (!target.ok()) {
        return SettingsLoad{default_settings(), path + " could not be read: " + target.error,
                            "changes are not saved over it"};
    }
    // A link that leads nowhere is no absent file: its target is reported.
    const bool absent = *target.value == path && files.stat(path).kind == PathKind::Missing;
    if (absent && !fill_absent()) return SettingsLoad{default_settings(), {}, {}};
    return load_present_file(files, path, *target.value);
}

SettingsWrite write_failure(std::string text) {
    return SettingsWrite{Result<std::string>::failure(std::move(text)), {}};
}

}  // namespace

std::string config_dir(FileSystem& files) {
    return product_config_dir(files, "quillon", "Quillon").value_or(FALLBACK_CONFIG_DIR);
}

std::string settings_file_path(FileSystem& files) { return join_path(config_dir(files), SETTINGS_FILE_NAME); }

SettingsPlace settings_place_of_file(std::string_view path) {
    std::string folder(path);
    const std::size_t slash = folder.find_last_of("\\/");
    folder.erase(slash == std::string::npos ? 0 : std::max<std::size_t>(slash, 1));
    return SettingsPlace{folder.empty() ? std::string(".") : folder, std::string(path)};
}

std::optional<SettingsPlace> xdg_settings_place(const char* xdg_config_home, const char* home) {
    std::string base;
    if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
        base = xdg_config_home;
    } else if (home != nullptr && home[0] != '\0') {
        base = std::string(home) + (std::string_view(home).ends_with('/') ? "" : "/") + ".config";
    } else {
        return std::nullopt;
    }
    if (!base.ends_with('/')) base += '/';
    const std::string folder = base + "quillon";
    return SettingsPlace{folder, folder + "/" + SETTINGS_FILE_NAME};
}

SettingsLoad load_settings_reporting(FileSystem& files) {
    std::string folder = config_dir(files);
    std::string path = join_path(folder, SETTINGS_FILE_NAME);
    return load_settings_file(files, path, [&] { return copy_earlier_product_file(files, folder, path); });
}

SettingsLoad load_settings_reporting(FileSystem& files, const SettingsPlace& place) {
    return load_settings_file(files, place.file, [] { return false; });
}

QuillonSettings load_settings(FileSystem& files) { return load_settings_reporting(files).settings; }

SettingsWrite write_settings(const QuillonSettings& settings, FileSystem& files) {
    std::string folder = config_dir(files);
    return write_settings(settings, files, SettingsPlace{folder, join_path(folder, SETTINGS_FILE_NAME)});
}

SettingsWrite write_settings(const QuillonSettings& settings, FileSystem& files, const SettingsPlace& place) {
    const std::string& folder = place.folder;
    const std::string& path = place.file;
    Outcome made = files.create_folders(folder);
    if (!made.ok()) return write_failure("Could not create the folder " + folder + ": " + made.error);

    // A settings file that is a link stays one: the record goes to the file
    // it leads to, and a backup beside that file.
    const Result<std::string> resolved = files.resolve_links(path);
    if (!resolved.ok()) return write_failure("Could not follow the link " + path + ": " + resolved.error);
    const std::string& target = *resolved.value;

    SettingsWrite result;
    // A file that the load could not use still holds what the user set; it is
    // kept before the new record replaces it. One that cannot even be read (no
    // access, a pipe or a device, too large) cannot be kept, so it stays.
    PathStatus status = files.stat(target);
    if (status.kind == PathKind::File || status.kind == PathKind::Unknown) {
        FileVerdict verdict = examine_settings_file(files, path, target);
        if (!verdict.settings && !verdict.content) {
            return write_failure("Could not replace " + target + ", which could not be read: " + verdict.read_error);
        }
        if (!verdict.settings) {
            // Through a temporary file like the record itself: a full disk
            // leaves no half backup, and an older backup stays whole.
            const std::string backup = backup_path(target);
            Outcome kept = replace_file_content(files, backup, *verdict.content);
            if (!kept.ok()) {
                return write_failure("Could not keep the unreadable " + path + " as " + backup + ": " + kept.error);
            }
            result.backup_note = verdict.problem + "; kept as " + backup;
        }
    }

    Outcome replaced = replace_file_content(files, target, settings.serialize(JsonStyle::Pretty));
    if (!replaced.ok()) {
        result.file = Result<std::string>::failure(std::move(replaced.error));
        return result;
    }

    std::string full_path = path;
    if (is_relative(path)) {
        Result<std::string> current = files.current_directory();
        if (current.ok()) full_path = join_path(*current.value, path);
    }
    result.file = Result<std::string>::success(std::move(full_path));
    return result;
}

}  // namespace quillon
