// The machine's file system off Windows, for quillon on Linux: its settings
// file, and the files the page's import, export and conversion name. Paths
// are POSIX paths as given; a failure answers the system's own text
// (strerror). A file is read-only when its owner may not write it.
#pragma once

#include "platform/file_system.h"

namespace quillon {

class PosixFileSystem final : public FileSystem {
public:
    // The roaming folder is $XDG_CONFIG_HOME (or ~/.config), the local one
    // $XDG_DATA_HOME (or ~/.local/share).
    Result<std::string> known_folder(KnownFolder folder) override;
    PathStatus stat(std::string_view path) override;
    Outcome create_folders(std::string_view path) override;
    Outcome copy_file(std::string_view from, std::string_view to, CopyMode mode) override;
    Outcome clear_read_only(std::string_view path) override;
    Result<std::string> resolve_links(std::string_view path) override;
    // O_NONBLOCK, then the type checked on the open descriptor, so that a
    // FIFO or a device swapped in at any moment is refused, never waited on.
    Result<std::string> read_file(std::string_view path) override;
    Outcome write_file(std::string_view path, std::string_view bytes) override;
    // rename(2), then the folder synced, so that the new name has reached the disk.
    Outcome replace_file(std::string_view from, std::string_view to) override;
    Outcome append_file(std::string_view path, std::string_view bytes) override;
    Outcome remove_file(std::string_view path) override;
    Result<std::string> current_directory() override;
};

}  // namespace quillon
