// The file-dialog port over GetOpenFileNameW and GetSaveFileNameW.
#include <windows.h>
#include <commdlg.h>

#include "platform/win32/ports.h"
#include "platform/win32/shell_records.h"
#include "platform/win32/text.h"

namespace quillon {

void fill_file_dialog_record(FileDialogRecord& dialog, FileDialogKind kind, FileDialogFilter filter) {
    dialog.filter = to_wide(file_dialog_filter_text(kind, filter));
    dialog.file.fill(L'\0');
    dialog.record = OPENFILENAMEW{};
    dialog.record.lStructSize = sizeof(OPENFILENAMEW);
    dialog.record.lpstrFilter = dialog.filter.c_str();
    dialog.record.nFilterIndex = 1;
    dialog.record.lpstrFile = dialog.file.data();
    dialog.record.nMaxFile = FILE_DIALOG_PATH_UNITS;
    // Without OFN_NOCHANGEDIR the dialog would leave the process in the chosen
    // folder, and relative paths (the fall-back settings folder) would follow it.
    dialog.record.Flags = kind == FileDialogKind::open ? OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR
                                                       : OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
}

namespace {

class Win32FileDialogs final : public FileDialogPort {
public:
    FileDialogAnswer choose_file(FileDialogKind kind, FileDialogFilter filter) override {
        FileDialogRecord dialog;
        fill_file_dialog_record(dialog, kind, filter);
        const BOOL chosen = kind == FileDialogKind::open ? GetOpenFileNameW(&dialog.record)
                                                         : GetSaveFileNameW(&dialog.record);
        if (!chosen) {
            const DWORD error = CommDlgExtendedError();
            if (error == 0) return FileDialogAnswer{};
            return FileDialogAnswer{FileDialogAnswer::Kind::failed, {}, error};
        }
        const std::wstring_view path(dialog.file.data());
        return FileDialogAnswer{FileDialogAnswer::Kind::chosen, utf8_from_wide(path), 0};
    }
};

}  // namespace

FileDialogPort& system_file_dialogs() {
    static Win32FileDialogs dialogs;
    return dialogs;
}

}  // namespace quillon
