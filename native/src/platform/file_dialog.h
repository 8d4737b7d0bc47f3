// Port: the system's open and save file dialogs (GetOpenFileNameW,
// GetSaveFileNameW). The dialog is modal: the call returns when the user
// closes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

enum class FileDialogKind : std::uint8_t { open, save };

// What the filter list offers: JSON files, or text files, each with "All Files".
enum class FileDialogFilter : std::uint8_t { json, text };

struct FileDialogAnswer {
    enum class Kind : std::uint8_t {
        chosen,     // `path` holds the file the user chose
        cancelled,  // the user closed the dialog without choosing
        failed,     // the dialog could not be shown; `error` is the system's code
    };
    Kind kind = Kind::cancelled;
    std::string path;  // UTF-8; an unpaired surrogate of the system's text became U+FFFD
    std::uint32_t error = 0;
};

class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;
    virtual FileDialogAnswer choose_file(FileDialogKind kind, FileDialogFilter filter) = 0;
};

// The file type a dialog offers first, before "All Files": its description
// and its patterns, separated by ';'. Every desktop's dialog offers these, so
// that a file the page says it takes can be chosen on each.
struct FileTypeFilter {
    std::string_view description;
    std::string_view patterns;
};

FileTypeFilter file_dialog_file_type(FileDialogKind kind, FileDialogFilter filter);

// The filter list the system gets: description, pattern, description,
// pattern, each ended by a NUL, and one more NUL at the end.
std::u16string file_dialog_filter_text(FileDialogKind kind, FileDialogFilter filter);

// The machine's dialogs: the Win32 ones on Windows. Elsewhere, where the
// program never runs, a stand-in whose user always cancels.
FileDialogPort& system_file_dialogs();

}  // namespace quillon
