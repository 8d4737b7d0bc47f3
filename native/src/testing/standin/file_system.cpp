/*
 * Simulates a drive-letter file system in memory for tests: a table of entries keyed by normalized
 * full path, each a folder or a file with bytes and a read-only flag. Every path a caller passes
 * first goes through full_path, which resolves it against the current directory and folds "." and
 * ".." away, so lookups compare one spelling. Each port operation writes a journal line, most then
 * consult the failures a test registered with fail() before touching entries, and errors use the
 * shared texts such as FILE_NOT_FOUND_TEXT. Appends also bump a counter that wait_for_appends
 * blocks on, so a test can wait for another thread's writes.
 */
#include "testing/standin/file_system.h"

#include <algorithm>

namespace quillon {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Cuts at the last backslash only, so it expects a path already normalized by full_path; "C:\a\b"
// gives "C:\a", and "C:" gives an empty string, so a drive root has no parent.
std::string parent_of(const std::string& full) {
    std::size_t cut = full.rfind('\\');
    return cut == std::string::npos ? std::string() : full.substr(0, cut);
}

// Names the operation at the head of each journal line; copy_file writes its own names instead.
std::string_view operation_name(FileOperation operation) {
    switch (operation) {
        case FileOperation::KnownFolder: return "known-folder";
        case FileOperation::Stat: return "stat";
        case FileOperation::CreateFolders: return "create-folders";
        case FileOperation::CopyFile: return "copy";
        case FileOperation::ClearReadOnly: return "clear-read-only";
        case FileOperation::ResolveLinks: return "resolve-links";
        case FileOperation::ReadFile: return "read";
        case FileOperation::WriteFile: return "write";
        case FileOperation::AppendFile: return "append";
        case FileOperation::ReplaceFile: return "replace";
        case FileOperation::RemoveFile: return "remove";
        case FileOperation::CurrentDirectory: return "current-directory";
    }
    return "?";
}

}  // namespace

StandinFileSystem::StandinFileSystem() { reset(); }

// Clears entries, injected failures, the journal and the append count, then rebuilds the standard
// layout: C:\Users\standin as current directory and both known folders present.
void StandinFileSystem::reset() {
    std::lock_guard hold(mutex_);
    entries_.clear();
    failures_.clear();
    journal_.clear();
    append_attempts_ = 0;
    set_current_directory("C:\\Users\\standin");
    set_known_folder(KnownFolder::RoamingAppData, "C:\\Users\\standin\\AppData\\Roaming");
    set_known_folder(KnownFolder::LocalAppData, "C:\\Users\\standin\\AppData\\Local");
}

// Creates the folder as well and stores its normalized path, replacing any failure
// fail_known_folder set; any value other than RoamingAppData goes to the local slot.
void StandinFileSystem::set_known_folder(KnownFolder folder, std::string path) {
    std::lock_guard hold(mutex_);
    put_folder(path);
    (folder == KnownFolder::RoamingAppData ? roaming_ : local_) = Result<std::string>::success(full_path(path));
}

// The failure stays until set_known_folder or reset replaces it, and is separate from failures
// added with fail() for FileOperation::KnownFolder.
void StandinFileSystem::fail_known_folder(KnownFolder folder, std::string error) {
    std::lock_guard hold(mutex_);
    (folder == KnownFolder::RoamingAppData ? roaming_ : local_) = Result<std::string>::failure(std::move(error));
}

// The new path is normalized against the previous current directory, so a relative path moves from
// there; its whole chain of folders is created.
void StandinFileSystem::set_current_directory(std::string path) {
    std::lock_guard hold(mutex_);
    current_ = full_path(path);
    create_folder_chain(current_);
}

// Failures keep the order they were added and are not used up: each matching call fails until
// heal() or reset(). An empty path_part matches every path of that operation.
void StandinFileSystem::fail(FileOperation operation, std::string error, std::string path_part) {
    std::lock_guard hold(mutex_);
    failures_.push_back(Failure{operation, std::move(error), std::move(path_part)});
}

void StandinFileSystem::heal() {
    std::lock_guard hold(mutex_);
    failures_.clear();
}

// Creates missing parent folders and overwrites any entry at the path, even a folder, without a
// journal line.
void StandinFileSystem::put_file(std::string_view path, std::string_view bytes, bool read_only) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    create_folder_chain(parent_of(full));
    entries_[full] = Entry{false, read_only, std::string(bytes)};
}

void StandinFileSystem::put_folder(std::string_view path) {
    std::lock_guard hold(mutex_);
    create_folder_chain(full_path(path));
}

std::optional<std::string> StandinFileSystem::file_content(std::string_view path) const {
    std::lock_guard hold(mutex_);
    const Entry* entry = find(full_path(path));
    if (entry == nullptr || entry->folder) return std::nullopt;
    return entry->content;
}

bool StandinFileSystem::is_read_only(std::string_view path) const {
    std::lock_guard hold(mutex_);
    const Entry* entry = find(full_path(path));
    return entry != nullptr && entry->read_only;
}

bool StandinFileSystem::is_folder(std::string_view path) const {
    std::lock_guard hold(mutex_);
    const Entry* entry = find(full_path(path));
    return entry != nullptr && entry->folder;
}

std::vector<std::string> StandinFileSystem::entries() const {
    std::lock_guard hold(mutex_);
    std::vector<std::string> out;
    for (const auto& [path, entry] : entries_) out.push_back(path);
    return out;
}

std::vector<std::string> StandinFileSystem::journal() const {
    std::lock_guard hold(mutex_);
    return journal_;
}

std::string StandinFileSystem::full_path(std::string_view path) const {
    std::lock_guard hold(mutex_);
    // Only the second character is checked, so "C:foo" is kept as written rather than joined to
    // the current directory.
    bool has_drive = path.size() >= 2 && path[1] == ':';
    bool rooted = !path.empty() && is_separator(path.front());
    std::string combined;
    if (has_drive) {
        combined = path;
    } else if (rooted) {
        combined = current_.substr(0, 2) + std::string(path);
    } else {
        // Parts are then split on either slash, empty and "." parts dropped, and ".." pops one but
        // never the drive: from C:\Users\standin, "../../../x" pops standin and Users, keeps C:
        // and gives "C:\x".
        combined = current_ + "\\" + std::string(path);
    }
    std::vector<std::string> parts;
    std::string part;
    auto take_part = [&] {
        if (part == "..") {
            if (parts.size() > 1) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : combined) {
        if (is_separator(c)) {
            take_part();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it, so it is taken here.
    take_part();
    std::string full;
    for (const std::string& p : parts) {
        if (!full.empty()) full += '\\';
        full += p;
    }
    return full;
}

const StandinFileSystem::Entry* StandinFileSystem::find(const std::string& full) const {
    auto it = entries_.find(full);
    return it == entries_.end() ? nullptr : &it->second;
}

// A parent that exists as a file does not count.
bool StandinFileSystem::parent_exists(const std::string& full) const {
    const Entry* parent = find(parent_of(full));
    return parent != nullptr && parent->folder;
}

// Adds a folder entry for every prefix ending before a backslash and for the whole path: "C:\a\b"
// adds "C:", "C:\a" and "C:\a\b". try_emplace leaves existing entries, files included, as they
// are.
void StandinFileSystem::create_folder_chain(const std::string& full) {
    std::string prefix;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t cut = full.find('\\', start);
        if (cut == std::string::npos) cut = full.size();
        prefix = full.substr(0, cut);
        if (!prefix.empty()) entries_.try_emplace(prefix, Entry{true, false, {}});
        start = cut + 1;
    }
}

// Returns the error of the first registered failure for this operation whose path_part occurs
// anywhere in either path as a plain substring; other_path is only set by copy and replace.
std::optional<std::string> StandinFileSystem::injected(FileOperation operation, std::string_view path,
                                                       std::string_view other_path) const {
    for (const Failure& failure : failures_) {
        if (failure.operation != operation) continue;
        bool matches = failure.path_part.empty() || path.find(failure.path_part) != std::string_view::npos ||
                       (!other_path.empty() && other_path.find(failure.path_part) != std::string_view::npos);
        if (matches) return failure.error;
    }
    return std::nullopt;
}

// Lines read "operation path", or "operation path -> other" for two paths, for example "copy C:\a
// -> C:\b".
void StandinFileSystem::note(std::string_view operation, std::string_view path, std::string_view other_path) {
    std::string line(operation);
    line += ' ';
    line += path;
    if (!other_path.empty()) {
        line += " -> ";
        line += other_path;
    }
    journal_.push_back(std::move(line));
}

// Journals and matches injected failures against the words "roaming" and "local", not a path, so a
// path_part of "roaming" hits only the roaming folder; otherwise it returns whatever
// set_known_folder or fail_known_folder stored.
Result<std::string> StandinFileSystem::known_folder(KnownFolder folder) {
    std::lock_guard hold(mutex_);
    bool roaming = folder == KnownFolder::RoamingAppData;
    note(operation_name(FileOperation::KnownFolder), roaming ? "roaming" : "local");
    if (auto error = injected(FileOperation::KnownFolder, roaming ? "roaming" : "local")) {
        return Result<std::string>::failure(*error);
    }
    return roaming ? roaming_ : local_;
}

PathStatus StandinFileSystem::stat(std::string_view path) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    note(operation_name(FileOperation::Stat), full);
    // An injected failure reports kind Unknown with the error text, while a path with no entry is
    // Missing with no error.
    if (auto error = injected(FileOperation::Stat, full)) return PathStatus{PathKind::Unknown, false, *error};
    const Entry* entry = find(full);
    if (entry == nullptr) return PathStatus{PathKind::Missing, false, {}};
    return PathStatus{entry->folder ? PathKind::Folder : PathKind::File, entry->read_only, {}};
}

Outcome StandinFileSystem::create_folders(std::string_view path) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    note(operation_name(FileOperation::CreateFolders), full);
    if (auto error = injected(FileOperation::CreateFolders, full)) return Outcome::failure(*error);
    // Walks from the path up through each parent; a file anywhere on that chain fails the call
    // with ALREADY_EXISTS_TEXT before anything is created, while existing folders are accepted.
    for (std::string prefix = full; !prefix.empty(); prefix = parent_of(prefix)) {
        const Entry* entry = find(prefix);
        if (entry != nullptr && !entry->folder) return Outcome::failure(std::string(ALREADY_EXISTS_TEXT));
    }
    create_folder_chain(full);
    return Outcome::success();
}

Outcome StandinFileSystem::copy_file(std::string_view from, std::string_view to, CopyMode mode) {
    std::lock_guard hold(mutex_);
    std::string source = full_path(from);
    std::string target = full_path(to);
    // KeepExisting is journaled as "copy-if-absent" so tests can tell the modes apart.
    note(mode == CopyMode::KeepExisting ? "copy-if-absent" : "copy", source, target);
    if (auto error = injected(FileOperation::CopyFile, source, target)) return Outcome::failure(*error);
    const Entry* original = find(source);
    if (original == nullptr) return Outcome::failure(std::string(FILE_NOT_FOUND_TEXT));
    if (original->folder) return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    if (!parent_exists(target)) return Outcome::failure(std::string(PATH_NOT_FOUND_TEXT));
    if (const Entry* existing = find(target)) {
        // With KeepExisting any existing target fails, folder or not; otherwise a folder or
        // read-only target is refused and a plain file is overwritten.
        if (mode == CopyMode::KeepExisting) return Outcome::failure(std::string(FILE_EXISTS_TEXT));
        if (existing->folder || existing->read_only) return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    }
    // The whole entry is copied, the source's read-only flag included.
    Entry copy = *original;
    entries_[target] = std::move(copy);
    return Outcome::success();
}

Outcome StandinFileSystem::clear_read_only(std::string_view path) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    note(operation_name(FileOperation::ClearReadOnly), full);
    if (auto error = injected(FileOperation::ClearReadOnly, full)) return Outcome::failure(*error);
    auto it = entries_.find(full);
    // Works on folders too; only a missing entry fails.
    if (it == entries_.end()) return Outcome::failure(std::string(FILE_NOT_FOUND_TEXT));
    it->second.read_only = false;
    return Outcome::success();
}

Result<std::string> StandinFileSystem::resolve_links(std::string_view path) {
    std::lock_guard hold(mutex_);
    note(operation_name(FileOperation::ResolveLinks), full_path(path));
    if (auto error = injected(FileOperation::ResolveLinks, full_path(path)))
        return Result<std::string>::failure(*error);
    // No links exist here, so the path comes back exactly as given, without the normalizing
    // applied for the journal and the failure match.
    return Result<std::string>::success(std::string(path));
}

Result<std::string> StandinFileSystem::read_file(std::string_view path) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    note(operation_name(FileOperation::ReadFile), full);
    if (auto error = injected(FileOperation::ReadFile, full)) return Result<std::string>::failure(*error);
    const Entry* entry = find(full);
    if (entry == nullptr) {
        // A missing file reports FILE_NOT_FOUND_TEXT when its folder exists and
        // PATH_NOT_FOUND_TEXT when it does not.
        const std::string_view missing = parent_exists(full) ? FILE_NOT_FOUND_TEXT : PATH_NOT_FOUND_TEXT;
        return Result<std::string>::failure(std::string(missing));
    }
    if (entry->folder) return Result<std::string>::failure(std::string(ACCESS_DENIED_TEXT));
    // Files above MAX_READ_FILE_BYTES fail even though their bytes are at hand.
    if (entry->content.size() > MAX_READ_FILE_BYTES) return Result<std::string>::failure(too_large_file_text());
    return Result<std::string>::success(entry->content);
}

Outcome StandinFileSystem::write_file(std::string_view path, std::string_view bytes) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    note(operation_name(FileOperation::WriteFile), full);
    // Unlike most operations, the parent and target checks run before injected failures, so a
    // missing folder or a read-only target fails with its own error whatever a test injected.
    if (!parent_exists(full)) return Outcome::failure(std::string(PATH_NOT_FOUND_TEXT));
    if (const Entry* existing = find(full)) {
        if (existing->folder || existing->read_only) return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    }
    if (auto error = injected(FileOperation::WriteFile, full)) {
        // An injected failure still leaves a torn file holding the first half of the bytes,
        // rounded down: 7 bytes leave 3, replacing any earlier content.
        entries_[full] = Entry{false, false, std::string(bytes.substr(0, bytes.size() / 2))};
        return Outcome::failure(*error);
    }
    entries_[full] = Entry{false, false, std::string(bytes)};
    return Outcome::success();
}

Outcome StandinFileSystem::append_file(std::string_view path, std::string_view bytes) {
    Outcome outcome;
    {
        std::lock_guard hold(mutex_);
        outcome = append_locked(path, bytes);
        // Every attempt is counted, failed ones too, and waiters are woken only after the lock is
        // released.
        ++append_attempts_;
    }
    appended_.notify_all();
    return outcome;
}

Outcome StandinFileSystem::append_locked(std::string_view path, std::string_view bytes) {
    std::string full = full_path(path);
    note(operation_name(FileOperation::AppendFile), full);
    // Injected failures come first here, unlike write_file; a missing file is created empty and
    // then appended to.
    if (auto error = injected(FileOperation::AppendFile, full)) return Outcome::failure(*error);
    if (!parent_exists(full)) return Outcome::failure(std::string(PATH_NOT_FOUND_TEXT));
    auto [it, created] = entries_.try_emplace(full, Entry{false, false, {}});
    if (!created && (it->second.folder || it->second.read_only)) {
        return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    }
    it->second.content.append(bytes);
    return Outcome::success();
}

// Blocks until the number of append attempts since the last reset reaches attempts; a count
// already reached returns at once.
void StandinFileSystem::wait_for_appends(std::size_t attempts) const {
    std::unique_lock hold(mutex_);
    appended_.wait(hold, [&] { return append_attempts_ >= attempts; });
}

Outcome StandinFileSystem::replace_file(std::string_view from, std::string_view to) {
    std::lock_guard hold(mutex_);
    std::string source = full_path(from);
    std::string target = full_path(to);
    note(operation_name(FileOperation::ReplaceFile), source, target);
    if (auto error = injected(FileOperation::ReplaceFile, source, target)) return Outcome::failure(*error);
    auto moved = entries_.find(source);
    if (moved == entries_.end()) return Outcome::failure(std::string(FILE_NOT_FOUND_TEXT));
    if (moved->second.folder) return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    if (!parent_exists(target)) return Outcome::failure(std::string(PATH_NOT_FOUND_TEXT));
    if (const Entry* existing = find(target)) {
        if (existing->folder || existing->read_only) return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    }
    // The entry moves whole with its read-only flag, so a read-only source does not block the
    // move; a plain writable target is overwritten.
    Entry entry = std::move(moved->second);
    entries_.erase(moved);
    entries_[target] = std::move(entry);
    return Outcome::success();
}

Outcome StandinFileSystem::remove_file(std::string_view path) {
    std::lock_guard hold(mutex_);
    std::string full = full_path(path);
    note(operation_name(FileOperation::RemoveFile), full);
    if (auto error = injected(FileOperation::RemoveFile, full)) return Outcome::failure(*error);
    auto it = entries_.find(full);
    if (it == entries_.end()) return Outcome::failure(std::string(FILE_NOT_FOUND_TEXT));
    // Folders cannot be removed here, and a read-only file must first go through clear_read_only.
    if (it->second.folder || it->second.read_only) return Outcome::failure(std::string(ACCESS_DENIED_TEXT));
    entries_.erase(it);
    return Outcome::success();
}

// The directory is whatever set_current_directory or reset last set; only an injected failure
// makes this fail.
Result<std::string> StandinFileSystem::current_directory() {
    std::lock_guard hold(mutex_);
    note(operation_name(FileOperation::CurrentDirectory), current_);
    if (auto error = injected(FileOperation::CurrentDirectory, current_)) return Result<std::string>::failure(*error);
    return Result<std::string>::success(current_);
}

}  // namespace quillon
