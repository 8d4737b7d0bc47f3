/*
 * Keeps environment variables and files in memory behind one mutex, so the log writer thread and a
 * test can use them at once. Paths held exclusively, and two switches, make deletes or appends
 * fail on request. Every append attempt is counted, and a condition variable lets wait_for_appends
 * block until a given count has been reached.
 */
#include "platform/standin/environment_files.h"

namespace quillon {

std::optional<std::u16string> StandinEnvironmentFiles::environment_variable(std::u16string_view name) {
    std::lock_guard hold(mutex_);
    const auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    // Returns a copy of the value, not a view into the map.
    return found->second;
}

bool StandinEnvironmentFiles::delete_file(std::string_view path) {
    std::lock_guard hold(mutex_);
    // A held path or the fail switch makes the delete fail even when the file exists; a missing
    // file also gives false.
    if (fail_deletes_ || held_.contains(path)) return false;
    const auto found = files_.find(path);
    if (found == files_.end()) return false;
    files_.erase(found);
    return true;
}

bool StandinEnvironmentFiles::append_to_file(std::string_view path, std::string_view bytes) {
    bool appended = false;
    {
        std::lock_guard hold(mutex_);
        // Counted before the checks, so failed attempts count as well; wait_for_appends waits on
        // attempts, not successes.
        ++append_attempts_;
        if (!fail_appends_ && !held_.contains(path)) {
            auto found = files_.find(path);
            // A missing path is created empty first: appending "ab" to an absent file leaves it
            // holding "ab".
            if (found == files_.end()) found = files_.emplace(std::string(path), std::string()).first;
            found->second.append(bytes);
            appended = true;
        }
    }
    // Waiters are notified after the lock is released, so a woken waiter need not wait for the
    // mutex.
    appended_.notify_all();
    return appended;
}

void StandinEnvironmentFiles::wait_for_appends(std::size_t attempts) const {
    std::unique_lock hold(mutex_);
    // The predicate is checked under the lock before any wait, so it returns at once when the
    // count is already reached and ignores spurious wakeups.
    appended_.wait(hold, [&] { return append_attempts_ >= attempts; });
}

void StandinEnvironmentFiles::set_variable(std::u16string name, std::u16string value) {
    std::lock_guard hold(mutex_);
    // Replaces any existing value for the name.
    variables_[std::move(name)] = std::move(value);
}

void StandinEnvironmentFiles::unset_variable(std::u16string_view name) {
    std::lock_guard hold(mutex_);
    const auto found = variables_.find(name);
    if (found != variables_.end()) variables_.erase(found);
}

void StandinEnvironmentFiles::put_file(std::string path, std::string content) {
    std::lock_guard hold(mutex_);
    // Replaces any existing content entirely.
    files_[std::move(path)] = std::move(content);
}

std::optional<std::string> StandinEnvironmentFiles::file(std::string_view path) const {
    std::lock_guard hold(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

std::size_t StandinEnvironmentFiles::file_count() const {
    std::lock_guard hold(mutex_);
    return files_.size();
}

void StandinEnvironmentFiles::hold_exclusively(std::string path) {
    std::lock_guard hold(mutex_);
    // A set, so holding a path twice and releasing it once frees it.
    held_.insert(std::move(path));
}

void StandinEnvironmentFiles::release(std::string_view path) {
    std::lock_guard hold(mutex_);
    const auto found = held_.find(path);
    if (found != held_.end()) held_.erase(found);
}

void StandinEnvironmentFiles::fail_deletes(bool fail) {
    std::lock_guard hold(mutex_);
    fail_deletes_ = fail;
}

void StandinEnvironmentFiles::fail_appends(bool fail) {
    std::lock_guard hold(mutex_);
    fail_appends_ = fail;
}

}  // namespace quillon
