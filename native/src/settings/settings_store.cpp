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
std::optional<std::string> product_config_dir(FileSystem& files, std::string_view vendor,
                                              std::string_view product) {
    Result<std::string> local = files.known_folder(KnownFolder::LocalAppData);
    Result<std::string> roaming = files.known_folder(KnownFolder::RoamingAppData);
    if (!local.ok() || !roaming.ok()) return std::nullopt;
    return join_path(join_path(join_path(*roaming.value, vendor), product), "config");
}

// What an existing settings.json holds: a record, or why it does not.
struct FileVerdict {
    std::optional<QuillonSettings> settings;
    std::string problem;
};

FileVerdict examine_settings_file(FileSystem& files, const std::string& path) {
    Result<std::string> content = files.read_file(path);
    if (!content.ok()) return {std::nullopt, path + " could not be read: " + content.error};
    Result<QuillonSettings> read = QuillonSettings::deserialize(without_byte_order_mark(*content.value));
    if (!read.ok()) return {std::nullopt, path + " is not a valid settings record: " + read.error};
    return {std::move(read.value), {}};
}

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

SettingsLoad load_present_file(FileSystem& files, const std::string& path) {
    FileVerdict verdict = examine_settings_file(files, path);
    if (!verdict.settings) return SettingsLoad{default_settings(), std::move(verdict.problem)};
    return SettingsLoad{std::move(*verdict.settings), {}};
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
    PathStatus status = files.stat(path);
    if (status.kind == PathKind::Missing && !copy_earlier_product_file(files, folder, path)) {
        return SettingsLoad{default_settings(), {}};
    }
    return load_present_file(files, path);
}

SettingsLoad load_settings_reporting(FileSystem& files, const SettingsPlace& place) {
    if (files.stat(place.file).kind == PathKind::Missing) return SettingsLoad{default_settings(), {}};
    return load_present_file(files, place.file);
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

    SettingsWrite result;
    // A file that the load could not use still holds what the user set; it is
    // kept before the new record replaces it.
    PathStatus status = files.stat(path);
    if (status.kind == PathKind::File || status.kind == PathKind::Unknown) {
        FileVerdict verdict = examine_settings_file(files, path);
        if (!verdict.settings) {
            std::string backup = path + ".bak";
            Outcome kept = files.copy_file(path, backup, CopyMode::ReplaceExisting);
            if (!kept.ok()) {
                return write_failure("Could not keep the unreadable " + path + " as " + backup + ": " + kept.error);
            }
            files.clear_read_only(backup);
            result.backup_note = verdict.problem + "; kept as " + backup;
        }
    }

    Outcome replaced = replace_file_content(files, path, settings.serialize(JsonStyle::Pretty));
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
