// Port: the file system as the settings store and the debug log need it. Paths are UTF-8 text in
// the Windows form (folders separated by backslashes; a relative path is taken
// from the current directory). Every failing operation answers the system's own
// text for the failure, ready to be shown to the user (a Result's or an
// Outcome's error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quillon {

enum class KnownFolder : std::uint8_t { RoamingAppData, LocalAppData };

enum class PathKind : std::uint8_t {
    Missing,  // nothing is there (a folder on the way may be missing too)
    File,
    Folder,
    Unknown,  // the system could not say (no access, bad name, ...): see `error`
};

struct PathStatus {
    PathKind kind = PathKind::Missing;
    bool read_only = false;
    std::string error;
};

enum class CopyMode : std::uint8_t { KeepExisting, ReplaceExisting };

// The most that read_file takes in. Settings, abbreviation lists and the text
// files that the page converts are far smaller; the page host takes no bigger
// request either. A special or endless file must not exhaust the memory.
inline constexpr std::size_t MAX_READ_FILE_BYTES = std::size_t{16} * 1024 * 1024;

// read_file's refusal of a file past MAX_READ_FILE_BYTES.
std::string too_large_file_text();

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The user's known folder, or the failure to resolve it.
    virtual Result<std::string> known_folder(KnownFolder folder) = 0;

    // What the path is, following links.
    virtual PathStatus stat(std::string_view path) = 0;

    // Creates the folder and every missing ancestor; an existing folder is fine.
    virtual Outcome create_folders(std::string_view path) = 0;

    // Copies the file with its attributes. KeepExisting fails when `to` exists.
    virtual Outcome copy_file(std::string_view from, std::string_view to, CopyMode mode) = 0;

    // Makes the file writable again; a file that is not read-only is left alone.
    virtual Outcome clear_read_only(std::string_view path) = 0;

    // The path that the chain of symbolic links at `path` leads to: `path`
    // itself when it is no link (or is missing), else the last link's target,
    // also when that target does not exist. Fails on a loop of links or a link
    // that cannot be followed.
    virtual Result<std::string> resolve_links(std::string_view path) = 0;

    // The whole content of a regular file, as bytes: opened so that a pipe or
    // a device can never keep it waiting, and refused when it is anything but a
    // regular file or holds more than MAX_READ_FILE_BYTES.
    virtual Result<std::string> read_file(std::string_view path) = 0;

    // Creates or truncates the file, writes the bytes and flushes them to the
    // disk before answering.
    virtual Outcome write_file(std::string_view path, std::string_view bytes) = 0;

    // Moves `from` over `to` in one step, replacing `to` when it exists; the
    // move has reached the disk when it answers.
    virtual Outcome replace_file(std::string_view from, std::string_view to) = 0;

    // Opens the file for appending (creating it when missing, letting other
    // readers, writers and deleters in), adds the bytes at its end and closes
    // it again, so that a log stays readable while it grows.
    virtual Outcome append_file(std::string_view path, std::string_view bytes) = 0;

    virtual Outcome remove_file(std::string_view path) = 0;

    virtual Result<std::string> current_directory() = 0;
};

// Replaces the whole content of the file at `path` in one step: the bytes go
// to "<path>.tmp" beside it, flushed, and that file then takes the place of
// the old one. A path that is a symbolic link is followed first, so that the
// link stays and the file it leads to gets the bytes. A failure leaves the old
// file as it was and no temporary file behind; its text names the step and
// ends with the system's own text.
Outcome replace_file_content(FileSystem& files, std::string_view path, std::string_view bytes);

// The machine's file system: the Win32 one on Windows. Elsewhere, where the
// program never runs, an empty stand-in file system whose known folders resolve.
FileSystem& system_file_system();

}  // namespace quillon
