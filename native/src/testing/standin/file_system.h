// Stand-in file system: folders and files held in memory, with the Windows
// behaviour that the settings store and the debug log meet (read-only
// attributes that block writes, copies that keep attributes, moves that
// replace, appends that create the file), known folders and a current
// directory that a test sets, and any operation failing on request.
// Paths are compared exactly as given after normalisation (backslashes or
// slashes, "." and ".." resolved, relative paths taken from the current folder).
// Safe to use from the log writer thread and a test at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quillon {

enum class FileOperation : std::uint8_t {
    KnownFolder,
    Stat,
    CreateFolders,
    CopyFile,
    ClearReadOnly,
    ResolveLinks,
    ReadFile,
    WriteFile,
    AppendFile,
    ReplaceFile,
    RemoveFile,
    CurrentDirectory,
};

// The texts that Windows gives for the failures that the stand-in imitates.
inline constexpr std::string_view FILE_NOT_FOUND_TEXT = "The system cannot find the file specified.";
inline constexpr std::string_view PATH_NOT_FOUND_TEXT = "The system cannot find the path specified.";
inline constexpr std::string_view ACCESS_DENIED_TEXT = "Access is denied.";
inline constexpr std::string_view FILE_EXISTS_TEXT = "The file exists.";
inline constexpr std::string_view ALREADY_EXISTS_TEXT = "Cannot create a file when that file already exists.";

class StandinFileSystem final : public FileSystem {
public:
    // Starts on the drive C: in the current folder C:\Users\standin, with the
    // roaming and local application-data folders under it, all existing.
    StandinFileSystem();

    // Back to the start, with every failure healed and the journal empty.
    void reset();

    // --- what a test arranges ---
    void set_known_folder(KnownFolder folder, std::string path);  // also creates it
    void fail_known_folder(KnownFolder folder, std::string error);
    void set_current_directory(std::string path);  // also creates it

    // Every later `operation` on a path that contains `path_part` (any path when
    // empty) fails with `error`, until heal(). A failed write_file leaves the
    // first half of the bytes in the file, as a full disk or a crash would; a
    // failed append_file adds nothing, as when another program holds the file.
    void fail(FileOperation operation, std::string error, std::string path_part = {});
    void heal();

    void put_file(std::string_view path, std::string_view bytes, bool read_only = false);
    void put_folder(std::string_view path);

    // --- what a test inspects ---
    std::optional<std::string> file_content(std::string_view path) const;
    bool is_read_only(std::string_view path) const;
    bool is_folder(std::string_view path) const;
    // Every folder and file, by full path, in sorted order.
    std::vector<std::string> entries() const;
    // Every operation asked of the stand-in, one line each: the operation's name,
    // a space and its path(s), e.g. "read C:\Users\standin\a.json" or
    // "copy-if-absent C:\a.json -> C:\b.json" (a copy that must not replace).
    std::vector<std::string> journal() const;
    // Blocks until append_file has been asked this many times in all,
    // successful or not: a test's way to wait for the log writer.
    void wait_for_appends(std::size_t attempts) const;
    // The full path that `path` stands for.
    std::string full_path(std::string_view path) const;

    // --- the port ---
    Result<std::string> known_folder(KnownFolder folder) override;
    PathStatus stat(std::string_view path) override;
    Outcome create_folders(std::string_view path) override;
    Outcome copy_file(std::string_view from, std::string_view to, CopyMode mode) override;
    Outcome clear_read_only(std::string_view path) override;
    // The stand-in holds no links: every path leads to itself.
    Result<std::string> resolve_links(std::string_view path) override;
    Result<std::string> read_file(std::string_view path) override;
    Outcome write_file(std::string_view path, std::string_view bytes) override;
    Outcome append_file(std::string_view path, std::string_view bytes) override;
    Outcome replace_file(std::string_view from, std::string_view to) override;
    Outcome remove_file(std::string_view path) override;
    Result<std::string> current_directory() override;

private:
    struct Entry {
        bool folder = false;
        bool read_only = false;
        std::string content;
    };
    struct Failure {
        FileOperation operation;
        std::string error;
        std::string path_part;
    };

    const Entry* find(const std::string& full) const;
    bool parent_exists(const std::string& full) const;
    void create_folder_chain(const std::string& full);
    std::optional<std::string> injected(FileOperation operation, std::string_view path,
                                        std::string_view other_path = {}) const;
    void note(std::string_view operation, std::string_view path, std::string_view other_path = {});
    Outcome append_locked(std::string_view path, std::string_view bytes);

    // Recursive, because the arranging calls build on one another.
    mutable std::recursive_mutex mutex_;
    mutable std::condition_variable_any appended_;
    std::size_t append_attempts_ = 0;

    std::map<std::string, Entry> entries_;
    std::string current_;
    Result<std::string> roaming_;
    Result<std::string> local_;
    std::vector<Failure> failures_;
    std::vector<std::string> journal_;
};

}  // namespace quillon
