// The file-dialog port over GetOpenFileNameW and GetSaveFileNameW.
#include <windows.h>
#include <commdlg.h>

#include <mutex>
#include <utility>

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
    dialog.record.Flags =
        kind == FileDialogKind::open ? OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR : OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
}

namespace {

std::mutex owner_mutex;
std::function<HWND()> owner_of_dialogs;

HWND dialog_owner() {
    std::function<HWND()> owner;
    {
        std::lock_guard lock(owner_mutex);
        owner = owner_of_dialogs;
    }
    return owner ? owner() : nullptr;
}

class Win32FileDialogs final : public FileDialogPort {
public:
    FileDialogAnswer choose_file(FileDialogKind kind, FileDialogFilter filter) override {
        FileDialogRecord dialog;
        fill_file_dialog_record(dialog, kind, filter);
        // Owned, the dialog stays above its owner and the owner takes no input
        // until it closes.
        dialog.record.hwndOwner = dialog_owner();
        const BOOL chosen =
            kind == FileDialogKind::open ? GetOpenFileNameW(&dialog.record) : GetSaveFileNameW(&dialog.record);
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

void set_file_dialog_owner(std::function<HWND()> owner) {
    std::lock_guard lock(owner_mutex);
    owner_of_dialogs = std::move(owner);
}

FileDialogPort& system_file_dialogs() {
    static Win32FileDialogs dialogs;
    return dialogs;
}

}  // namespace quillon
