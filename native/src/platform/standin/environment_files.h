// Stand-in environment and file system for the debug log: variables and files
// held in memory, with operations that fail on request. Safe to use from the
// log writer thread and a test at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/environment_files.h"

namespace quillon {

class StandinEnvironmentFiles final : public EnvironmentFiles {
public:
    std::optional<std::u16string> environment_variable(std::u16string_view name) override;
    bool delete_file(std::string_view path) override;
    bool append_to_file(std::string_view path, std::string_view bytes) override;

    void set_variable(std::u16string name, std::u16string value);
    void unset_variable(std::u16string_view name);

    void put_file(std::string path, std::string content);
    // The file's content, or none when there is no such file.
    std::optional<std::string> file(std::string_view path) const;
    std::size_t file_count() const;
    // Blocks until append_to_file has been called this many times in all,
    // successful or not: a test's way to wait for the log writer.
    void wait_for_appends(std::size_t attempts) const;

    // Another program holds the file exclusively: opening it for appending fails.
    void hold_exclusively(std::string path);
    void release(std::string_view path);
    // Every delete or every append fails while set.
    void fail_deletes(bool fail);
    void fail_appends(bool fail);

private:
    mutable std::mutex mutex_;
    std::map<std::u16string, std::u16string, std::less<>> variables_;
    std::map<std::string, std::string, std::less<>> files_;
    std::set<std::string, std::less<>> held_;
    bool fail_deletes_ = false;
    bool fail_appends_ = false;
    std::size_t append_attempts_ = 0;
    mutable std::condition_variable appended_;
};

}  // namespace quillon
