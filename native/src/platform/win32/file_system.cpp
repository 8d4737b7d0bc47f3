// The file-system port over Win32. Paths cross as UTF-8 and are handed to the
// wide-character functions as UTF-16; failures carry the system's own message.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "platform/file_system.h"
#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace quillon {

namespace {

// FOLDERID_RoamingAppData and FOLDERID_LocalAppData, spelled out so that the
// port needs no import library for two constants.
constexpr GUID ROAMING_APP_DATA = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
constexpr GUID LOCAL_APP_DATA = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// Reads GetLastError, so it must be called straight after the failing call, before any other call
// can overwrite the code.
Outcome last_failure() { return Outcome::failure(system_message(GetLastError())); }

// failed_status treats these two codes as a path that is simply absent rather than as an error.
bool is_missing_error(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Closes a handle when the scope ends, whatever way it ends.
class OwnedHandle {
public:
    // Takes ownership of the handle. Both INVALID_HANDLE_VALUE (what CreateFileW returns on
    // failure) and null count as no handle.
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (valid()) CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // Closes now, so that a failure to close can be reported.
    bool close() {
        HANDLE handle = handle_;
        // Marked invalid before closing, so that the destructor does not close the same handle a
        // second time.
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// Writes every byte, in portions that a DWORD can count.
Outcome write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // Each portion is capped at 1 << 20 = 1,048,576 bytes, so a 3 MiB buffer takes at least
        // three calls. remove_prefix(written) resends whatever a short write left over.
        const DWORD portion = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), portion, &written, nullptr)) return last_failure();
        bytes.remove_prefix(written);
    }
    return Outcome::success();
}

// "\\?\C:\a" as "C:\a" and "\\?\UNC\server\share" as "\\server\share": the
// final path of a handle comes with the prefix, which the other paths lack.
std::wstring without_long_path_prefix(const std::wstring& path) {
    // The UNC test comes first because "\\?\UNC\" also starts with "\\?\". That prefix is 8
    // characters, so "\\?\UNC\srv\sh" keeps "srv\sh" and gets two backslashes in front; the plain
    // prefix is 4 characters.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The prefix of a path that names its root and is never created: "C:", "\",
// or "\\server\share".
std::size_t root_length(const std::wstring& path) {
    auto is_separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // A drive letter: the root of "C:\a\b" is the first 2 characters.
    if (path.size() >= 2 && path[1] == L':') return 2;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i) {
            // Returns the index of the second separator after the leading two. For "\\srv\sh\x"
            // the separators sit at 5 and 8, so the root is "\\srv\sh".
            if (is_separator(path[i]) && ++separators == 2) return i;
        }
        // With fewer than two further separators the whole path is root, and create_folders
        // creates nothing.
        return path.size();
    }
    return 0;
}

class Win32FileSystem final : public FileSystem {
public:
    // Any folder other than RoamingAppData maps to the LocalAppData identifier.
    Result<std::string> known_folder(KnownFolder folder) override {
        PWSTR path = nullptr;
        const HRESULT result = SHGetKnownFolderPath(
            folder == KnownFolder::RoamingAppData ? ROAMING_APP_DATA : LOCAL_APP_DATA, 0, nullptr, &path);
        // The string is the caller's to free, even when the call failed.
        std::string text = SUCCEEDED(result) && path != nullptr ? utf8_from_wide(path) : std::string();
        CoTaskMemFree(path);
        if (FAILED(result)) return Result<std::string>::failure(system_message(static_cast<DWORD>(result)));
        return Result<std::string>::success(std::move(text));
    }

    // A missing path gives the default-constructed status with no error. Any other failure gives
    // Unknown with the system's message.
    PathStatus stat(std::string_view path) override {
        const std::wstring name = to_wide(path);
        DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return failed_status(GetLastError());
        // GetFileAttributesW describes the link itself. Opening the path without
        // FILE_FLAG_OPEN_REPARSE_POINT follows the link; access 0 only queries, and
        // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link: describe what it leads to.
            OwnedHandle target(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            BY_HANDLE_FILE_INFORMATION information{};
            if (!target.valid() || !GetFileInformationByHandle(target.get(), &information)) {
                return failed_status(GetLastError());
            }
            attributes = information.dwFileAttributes;
        }
        PathStatus status;
        // Anything that is not a folder is reported as a file.
        status.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
        status.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        return status;
    }

    // Creates each missing prefix that ends at a separator, or at the end of the path, from the
    // root outwards. For "C:\a\b" the root is 2 and the position-2 separator is skipped; "C:\a" is
    // handled at 4 and "C:\a\b" at 6. Doubled and trailing separators are skipped by the check on
    // the previous character.
    Outcome create_folders(std::string_view path) override {
        const std::wstring name = to_wide(path);
        const std::size_t root = root_length(name);
        for (std::size_t end = root; end <= name.size(); ++end) {
            const bool at_separator = end == name.size() || name[end] == L'\\' || name[end] == L'/';
            if (!at_separator || end == root || name[end - 1] == L'\\' || name[end - 1] == L'/') continue;
            const std::wstring folder = name.substr(0, end);
            const DWORD attributes = GetFileAttributesW(folder.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                // A prefix that exists as a file blocks the folders below it.
                return Outcome::failure(system_message(ERROR_ALREADY_EXISTS));
            }
            // ERROR_ALREADY_EXISTS is tolerated because the folder may appear between the check
            // above and this call.
            if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                return last_failure();
            }
        }
        return Outcome::success();
    }

    Outcome copy_file(std::string_view from, std::string_view to, CopyMode mode) override {
        // CopyFileW's third argument makes the copy fail when the target exists, which is what
        // KeepExisting asks for.
        if (!CopyFileW(to_wide(from).c_str(), to_wide(to).c_str(), mode == CopyMode::KeepExisting))
            return last_failure();
        return Outcome::success();
    }

    Outcome clear_read_only(std::string_view path) override {
        const std::wstring name = to_wide(path);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return last_failure();
        if (!(attributes & FILE_ATTRIBUTE_READONLY)) return Outcome::success();
        DWORD remaining = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        // Clearing the only attribute would leave 0. FILE_ATTRIBUTE_NORMAL is the value that
        // stands for no other attribute.
        if (remaining == 0) remaining = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileAttributesW(name.c_str(), remaining)) return last_failure();
        return Outcome::success();
    }

    // A path that is not a link, or whose attributes cannot be read, comes back unchanged as
    // success. A link is opened, and the name of its final target is asked of the handle.
    Result<std::string> resolve_links(std::string_view path) override {
        const std::wstring name = to_wide(path);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            return Result<std::string>::success(std::string(path));
        }
        // Opening follows the whole chain; the handle then names the end of it.
        OwnedHandle target(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!target.valid()) return Result<std::string>::failure(system_message(GetLastError()));
        // When the buffer is too small, the call returns the size it needs, counting the
        // terminator; when the name fits, it returns the length without it. For a 300-character
        // name, 301 comes back, the buffer becomes 302, and the retry returns 300, which trims the
        // string.
        std::wstring final_name(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetFinalPathNameByHandleW(target.get(), final_name.data(),
                                                           static_cast<DWORD>(final_name.size()), FILE_NAME_NORMALIZED);
            if (length == 0) return Result<std::string>::failure(system_message(GetLastError()));
            if (length < final_name.size()) {
                final_name.resize(length);
                break;
            }
            final_name.resize(length + 1);
        }
        return Result<std::string>::success(utf8_from_wide(without_long_path_prefix(final_name)));
    }

    Result<std::string> read_file(std::string_view path) override {
        OwnedHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return Result<std::string>::failure(system_message(GetLastError()));
        // A pipe or a console device would keep the read waiting.
        if (GetFileType(file.get()) != FILE_TYPE_DISK) {
            return Result<std::string>::failure("it is a pipe or a device, not a regular file");
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.get(), &size)) return Result<std::string>::failure(system_message(GetLastError()));
        // The size is checked before anything is read, so an oversized file fails without
        // allocating its content.
        if (static_cast<unsigned long long>(size.QuadPart) > MAX_READ_FILE_BYTES) {
            return Result<std::string>::failure(too_large_file_text());
        }
        std::string content;
        content.reserve(static_cast<std::size_t>(size.QuadPart));
        char chunk[64 * 1024];
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr)) {
                return Result<std::string>::failure(system_message(GetLastError()));
            }
            // A successful read of zero bytes marks the end of the file.
            if (read == 0) break;
            content.append(chunk, read);
            // A file that grows while it is read.
            if (content.size() > MAX_READ_FILE_BYTES) return Result<std::string>::failure(too_large_file_text());
        }
        return Result<std::string>::success(std::move(content));
    }

    Outcome write_file(std::string_view path, std::string_view bytes) override {
        // CREATE_ALWAYS empties an existing file. Share mode 0 keeps other handles from opening it
        // until it is closed.
        OwnedHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return last_failure();
        if (Outcome written = write_all(file.get(), bytes); !written.ok()) return written;
        // Flushed before close, so success is reported only after the data has been handed to the
        // disk.
        if (!FlushFileBuffers(file.get())) return last_failure();
        // Closed explicitly so that a failure to close is reported. On the early returns above,
        // OwnedHandle closes the handle without reporting.
        if (!file.close()) return last_failure();
        return Outcome::success();
    }

    Outcome append_file(std::string_view path, std::string_view bytes) override {
        OwnedHandle file(CreateFileW(to_wide(path).c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return last_failure();
        if (Outcome written = write_all(file.get(), bytes); !written.ok()) return written;
        // Unlike write_file, appending does not flush before closing.
        if (!file.close()) return last_failure();
        return Outcome::success();
    }

    Outcome replace_file(std::string_view from, std::string_view to) override {
        // MOVEFILE_REPLACE_EXISTING overwrites the target, and MOVEFILE_WRITE_THROUGH returns only
        // once the move has been written to disk.
        if (!MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return last_failure();
        }
        return Outcome::success();
    }

    Outcome remove_file(std::string_view path) override {
        if (!DeleteFileW(to_wide(path).c_str())) return last_failure();
        return Outcome::success();
    }

    Result<std::string> current_directory() override {
        // With no buffer, the call returns the size needed including the terminator; the second
        // call returns the length without it.
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return Result<std::string>::failure(system_message(GetLastError()));
        std::wstring buffer(needed, L'\0');
        const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
        // A length of at least `needed` means the directory grew between the two calls, and that
        // is reported as a failure.
        if (length == 0 || length >= needed) return Result<std::string>::failure(system_message(GetLastError()));
        return Result<std::string>::success(utf8_from_wide(std::wstring_view(buffer.data(), length)));
    }

private:
    static PathStatus failed_status(DWORD code) {
        PathStatus status;
        if (is_missing_error(code)) return status;
        status.kind = PathKind::Unknown;
        status.error = system_message(code);
        return status;
    }
};

}  // namespace

// One static instance, made on the first call, serves every caller.
FileSystem& system_file_system() {
    static Win32FileSystem machine;
    return machine;
}

}  // namespace quillon
