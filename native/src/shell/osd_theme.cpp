/*
 * Reads and writes the one-word display theme file in the settings folder, whose path config_dir
 * works out anew on each call. remember_osd_theme reads first and writes only on a change,
 * creating the folder before it writes.
 */
#include "shell/osd_theme.h"

#include "platform/file_path.h"
#include "settings/settings_store.h"

namespace quillon {

namespace {

constexpr std::string_view DARK = "dark";
constexpr std::string_view LIGHT = "light";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string osd_theme_file_path(FileSystem& files) { return join_path(config_dir(files), OSD_THEME_FILE_NAME); }

std::optional<bool> remembered_osd_theme(FileSystem& files) {
    const Result<std::string> content = files.read_file(osd_theme_file_path(files));
    if (!content.ok()) return std::nullopt;
    const std::string_view word = trimmed(*content.value);
    if (word == DARK) return true;
    if (word == LIGHT) return false;
    return std::nullopt;
}

std::optional<std::string> remember_osd_theme(FileSystem& files, bool dark) {
    // An unreadable or unknown file compares unequal to either value, so it gets overwritten.
    if (remembered_osd_theme(files) == dark) return std::nullopt;
    const std::string folder = config_dir(files);
    const Outcome made = files.create_folders(folder);
    if (!made.ok()) return "Could not create the folder " + folder + ": " + made.error;
    const Outcome written = files.write_file(osd_theme_file_path(files), dark ? DARK : LIGHT);
    if (!written.ok()) return "Could not remember the display's theme: " + written.error;
    return std::nullopt;
}

}  // namespace quillon
