// The records that the file dialogs and the elevated start hand to the
// system, built apart from the calls so that tests can check them without a
// dialog or an elevation prompt on screen.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/file_dialog.h"

namespace quillon {

inline constexpr DWORD FILE_DIALOG_PATH_UNITS = 260;

// The dialog record with the memory it points to. Not to be moved or copied
// once filled: `record` points into `filter` and `file`.
struct FileDialogRecord {
    OPENFILENAMEW record{};
    std::wstring filter;
    std::array<wchar_t, FILE_DIALOG_PATH_UNITS> file{};

    FileDialogRecord() = default;
    FileDialogRecord(const FileDialogRecord&) = delete;
    FileDialogRecord& operator=(const FileDialogRecord&) = delete;
};

// Every field zero but the size, the filter with its first pair selected, an
// empty path buffer of 260 units and the flags. Both dialogs leave the current
// directory alone; the save dialog asks before replacing a file.
void fill_file_dialog_record(FileDialogRecord& dialog, FileDialogKind kind, FileDialogFilter filter);

// The arguments of the ShellExecuteW call that starts `path` elevated.
struct ElevatedStartCall {
    const wchar_t* verb = nullptr;
    std::wstring file;
    const wchar_t* parameters = nullptr;
    const wchar_t* directory = nullptr;
    int show = 0;
};

ElevatedStartCall elevated_start_call(std::string_view path);

}  // namespace quillon
