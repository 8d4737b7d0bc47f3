// The store: settings.json in the user's roaming application-data folder (or
// where the program names it: quillon on Linux), the only code that touches
// that file. Every operation takes the file system port from its caller and
// keeps no state between calls; the paths are worked out anew each time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "settings/settings.h"

namespace quillon {

inline constexpr const char* SETTINGS_FILE_NAME = "settings.json";
// Used in place of the settings folder, relative to the current directory, when
// the roaming or the local application-data folder cannot be resolved.
inline constexpr const char* FALLBACK_CONFIG_DIR = ".quillon";

// roaming application data\quillon\Quillon\config, or ".quillon".
std::string config_dir(FileSystem& files);
// settings.json in config_dir.
std::string settings_file_path(FileSystem& files);

// Where settings.json is: the folder made before a write, and the file.
struct SettingsPlace {
    std::string folder;
    std::string file;

    bool operator==(const SettingsPlace&) const = default;
};

// A settings file named by the program, in the folder its path names.
SettingsPlace settings_place_of_file(std::string_view path);

// The XDG place of the Linux program: $XDG_CONFIG_HOME/quillon/settings.json,
// or ~/.config/quillon/settings.json when that variable is unset, empty or not
// an absolute path (as the XDG rules say). None without either.
std::optional<SettingsPlace> xdg_settings_place(const char* xdg_config_home, const char* home);

struct SettingsLoad {
    QuillonSettings settings;
    // Why the defaults stand in for a settings.json that exists but could not be
    // read or is not a valid record, starting with the file's path; empty when
    // the file was read or is absent.
    std::string problem;
    // With a problem: what the first save does about that file, in words
    // ("the first change saved keeps the file as <file>.bak").
    std::string next_save;
};

// Never fails and never writes settings.json. When our file does not exist and
// the earlier product's file does, that file is first copied into place (never
// over an existing file, and made writable). A file that cannot be read or is
// not a valid record yields the defaults whole; so does a symbolic link that
// leads nowhere, which is reported rather than taken for an absent file. Only
// a regular file is read, and none past MAX_READ_FILE_BYTES.
SettingsLoad load_settings_reporting(FileSystem& files);
QuillonSettings load_settings(FileSystem& files);
// The same for a place the program named: the earlier product's file is no
// concern there.
SettingsLoad load_settings_reporting(FileSystem& files, const SettingsPlace& place);

struct SettingsWrite {
    // The full path of the file written, or the failure, ending with the
    // system's own text.
    Result<std::string> file;
    // Set when the settings.json being replaced could not be read as settings and
    // was therefore kept as settings.json.bak first: what was wrong with it and
    // where it went. Meant for the debug log.
    std::string backup_note;
};

// Writes the record in the pretty style. The new text goes to a temporary file
// beside settings.json, which then replaces the old file in one step, so that a
// failure leaves the old file whole (and no temporary file behind). A
// settings.json that is a symbolic link stays one: the file it leads to is
// replaced. A settings.json that cannot be read at all (a pipe, a device, no
// access, too large) is never replaced: the save fails and says why.
SettingsWrite write_settings(const QuillonSettings& settings, FileSystem& files);
SettingsWrite write_settings(const QuillonSettings& settings, FileSystem& files, const SettingsPlace& place);

}  // namespace quillon
