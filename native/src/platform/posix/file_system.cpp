/*
 * Carries out the program's file operations with POSIX calls, turning errno into strerror text
 * inside Outcome or Result. Writing goes through write_new_content, which opens with truncation,
 * refuses anything that is not a regular file, writes every byte and fsyncs before closing, so
 * copy_file and write_file share its checks. replace_file renames and then fsyncs the target's
 * folder so that the rename itself reaches the disk. Known folders follow the XDG variables,
 * falling back to folders under HOME, and read-only is judged by the owner's write bit alone.
 */
#include "platform/posix/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillon {

namespace {

std::string system_text(int error) { return std::strerror(error); }

// Must run straight after the failing call, before anything else can change errno.
Outcome failure_now() { return Outcome::failure(system_text(errno)); }

// The folder a path is in, for syncing a rename: "." for a bare name.
std::string folder_of(const std::string& path) {
    // For example "/a/b" gives "/a", "/a" gives "/" and "b" gives ".".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes every byte, going on after a short write or an interrupted one.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Keeps the descriptor for one scope; closing may report a late write error.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // fd_ is cleared first so the destructor never closes it a second time, even when this close
    // fails.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// What a path that is neither a regular file nor a folder is, in words.
std::string not_regular_text(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string("it is ") + kind + ", not a regular file";
}

Outcome write_new_content(const std::string& path, std::string_view bytes, mode_t mode) {
    // A FIFO in the way must not keep the write waiting for a reader.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, mode));
    // `mode` takes effect only when the file is created; an existing file keeps its permission
    // bits.
    if (file.get() < 0) return failure_now();
    struct stat attributes {};
    if (::fstat(file.get(), &attributes) != 0) return failure_now();
    if (!S_ISREG(attributes.st_mode)) return Outcome::failure(not_regular_text(attributes.st_mode));
    // fsync before close means success only once the bytes reached the disk; close's own result
    // catches a late write error.
    if (!write_all(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close()) return failure_now();
    return Outcome::success();
}

Result<std::string> home_folder(const char* xdg_variable, const char* under_home) {
    const char* given = std::getenv(xdg_variable);
    // A relative XDG value is ignored, as the XDG rules require, and HOME is used instead.
    if (given != nullptr && given[0] == '/') return Result<std::string>::success(given);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return Result<std::string>::failure("HOME is not set");
    return Result<std::string>::success(std::string(home) + "/" + under_home);
}

}  // namespace

Result<std::string> PosixFileSystem::known_folder(KnownFolder folder) {
    // RoamingAppData maps to the configuration folder and every other known folder to the data
    // folder: with only HOME=/home/u set, these give /home/u/.config and /home/u/.local/share.
    if (folder == KnownFolder::RoamingAppData) return home_folder("XDG_CONFIG_HOME", ".config");
    return home_folder("XDG_DATA_HOME", ".local/share");
}

PathStatus PosixFileSystem::stat(std::string_view path) {
    struct stat found {};
    if (::stat(std::string(path).c_str(), &found) != 0) {
        // ENOTDIR means part of the path is not a folder, so the path cannot exist.
        if (errno == ENOENT || errno == ENOTDIR) return PathStatus{PathKind::Missing, false, {}};
        return PathStatus{PathKind::Unknown, false, system_text(errno)};
    }
    // Only the owner's write bit counts, whoever the process runs as.
    const bool read_only = (found.st_mode & S_IWUSR) == 0;
    if (S_ISDIR(found.st_mode)) return PathStatus{PathKind::Folder, read_only, {}};
    return PathStatus{PathKind::File, read_only, {}};
}

Outcome PosixFileSystem::create_folders(std::string_view path) {
    const std::string whole(path);
    // Each prefix that ends before a slash, and then the whole path, is made in turn: "/a/b" tries
    // "/a", then "/a/b"; starting at 1 keeps a leading slash from asking for an empty name.
    for (std::size_t at = 1; at <= whole.size(); ++at) {
        if (at != whole.size() && whole[at] != '/') continue;
        const std::string part = whole.substr(0, at);
        // EEXIST is accepted whatever stands there; the stat below checks that the last part is a
        // folder.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return failure_now();
    }
    struct stat made {};
    if (::stat(whole.c_str(), &made) != 0) return failure_now();
    if (!S_ISDIR(made.st_mode)) return Outcome::failure(system_text(ENOTDIR));
    return Outcome::success();
}

Outcome PosixFileSystem::copy_file(std::string_view from, std::string_view to, CopyMode mode) {
    const std::string source(from);
    const std::string target(to);
    struct stat attributes {};
    if (::stat(source.c_str(), &attributes) != 0) return failure_now();
    // Only whether the target exists is checked; it may still appear before the write below.
    if (mode == CopyMode::KeepExisting && ::access(target.c_str(), F_OK) == 0) {
        return Outcome::failure(system_text(EEXIST));
    }
    const Result<std::string> content = read_file(source);
    if (!content.ok()) return Outcome::failure(content.error);
    // A read-only target is replaced as Windows' CopyFile would refuse to: the
    // caller clears the attribute first where it must.
    Outcome written = write_new_content(target, *content.value, attributes.st_mode & 07777);
    if (!written.ok()) return written;
    // chmod again because open's mode applies only to a new file, and the umask narrows it.
    if (::chmod(target.c_str(), attributes.st_mode & 07777) != 0) return failure_now();
    return Outcome::success();
}

Outcome PosixFileSystem::clear_read_only(std::string_view path) {
    const std::string file(path);
    struct stat attributes {};
    if (::stat(file.c_str(), &attributes) != 0) return failure_now();
    if ((attributes.st_mode & S_IWUSR) != 0) return Outcome::success();
    // Adds the owner's write bit and keeps every other permission bit.
    if (::chmod(file.c_str(), (attributes.st_mode & 07777) | S_IWUSR) != 0) return failure_now();
    return Outcome::success();
}

Result<std::string> PosixFileSystem::resolve_links(std::string_view path) {
    std::string current(path);
    // As many links as the system itself follows before it calls it a loop.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat found {};
        if (::lstat(current.c_str(), &found) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) return Result<std::string>::success(std::move(current));
            return Result<std::string>::failure(system_text(errno));
        }
        if (!S_ISLNK(found.st_mode)) return Result<std::string>::success(std::move(current));
        // A link's st_size is the length of its target; 0, as some file systems report, falls back
        // to 255. The extra byte shows whether readlink filled the whole buffer.
        std::string target(static_cast<std::size_t>(found.st_size > 0 ? found.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) return Result<std::string>::failure(system_text(errno));
        if (length == 0) return Result<std::string>::failure(system_text(ENOENT));
        // Grown while being read: the next round reads it again.
        if (static_cast<std::size_t>(length) >= target.size()) continue;
        target.resize(static_cast<std::size_t>(length));
        // A relative target is taken from the link's own folder: link /a/b pointing to c/d gives
        // /a/c/d.
        current = target.front() == '/' ? target : folder_of(current) + "/" + target;
    }
    return Result<std::string>::failure(system_text(ELOOP));
}

Result<std::string> PosixFileSystem::read_file(std::string_view path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor file(::open(std::string(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return Result<std::string>::failure(system_text(errno));
    struct stat attributes {};
    if (::fstat(file.get(), &attributes) != 0) return Result<std::string>::failure(system_text(errno));
    if (S_ISDIR(attributes.st_mode)) return Result<std::string>::failure(system_text(EISDIR));
    if (!S_ISREG(attributes.st_mode)) return Result<std::string>::failure(not_regular_text(attributes.st_mode));
    // The size is checked before reading so that an oversized file is refused without being read.
    if (static_cast<std::uintmax_t>(attributes.st_size) > MAX_READ_FILE_BYTES) {
        return Result<std::string>::failure(too_large_file_text());
    }
    std::string content;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Result<std::string>::failure(system_text(errno));
        }
        if (got == 0) break;
        content.append(chunk, static_cast<std::size_t>(got));
        // A file that grows while it is read, or says it is empty and is not.
        if (content.size() > MAX_READ_FILE_BYTES) return Result<std::string>::failure(too_large_file_text());
    }
    return Result<std::string>::success(std::move(content));
}

Outcome PosixFileSystem::write_file(std::string_view path, std::string_view bytes) {
    // Root may write any file; a read-only one still stays as it is, as on Windows.
    const std::string file(path);
    const PathStatus status = stat(file);
    // Only an existing read-only file is refused; a missing one is created with 0644, less the
    // umask.
    if (status.kind == PathKind::File && status.read_only) return Outcome::failure(system_text(EACCES));
    return write_new_content(file, bytes, 0644);
}

Outcome PosixFileSystem::replace_file(std::string_view from, std::string_view to) {
    const std::string target(to);
    // rename replaces the target in one step; `from` and `to` must be on one file system for it to
    // succeed.
    if (::rename(std::string(from).c_str(), target.c_str()) != 0) return failure_now();
    Descriptor folder(::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || ::fsync(folder.get()) != 0) return failure_now();
    return Outcome::success();
}

Outcome PosixFileSystem::append_file(std::string_view path, std::string_view bytes) {
    // Each write lands at the end, even after another writer has appended; unlike write_file, no
    // fsync is made.
    Descriptor file(::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (file.get() < 0) return failure_now();
    if (!write_all(file.get(), bytes) || !file.close()) return failure_now();
    return Outcome::success();
}

Outcome PosixFileSystem::remove_file(std::string_view path) {
    if (::unlink(std::string(path).c_str()) != 0) return failure_now();
    return Outcome::success();
}

Result<std::string> PosixFileSystem::current_directory() {
    char buffer[4096];
    // A current directory whose path does not fit the buffer fails with ERANGE.
    if (::getcwd(buffer, sizeof buffer) == nullptr) return Result<std::string>::failure(system_text(errno));
    return Result<std::string>::success(buffer);
}

}  // namespace quillon
