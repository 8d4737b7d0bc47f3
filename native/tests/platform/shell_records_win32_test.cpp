// The records that the file dialogs and the elevated start hand to the
// system: a dialog or an elevation prompt cannot be driven headless, so their
// sizes, flags and texts are checked as they are built.
#ifdef _WIN32

#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/shell_records.h"

namespace quillon {
namespace {

using namespace std::string_view_literals;

struct DialogCase {
    FileDialogKind kind;
    FileDialogFilter filter;
    std::wstring_view filter_text;
    DWORD flags;
};

TEST(ShellRecordsWin32, FileDialogRecordsHoldTheFilterFlagsAndAnEmptyBuffer) {
    const std::vector<DialogCase> cases = {
        {FileDialogKind::open, FileDialogFilter::json, L"JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0\0"sv,
         0x808},
        {FileDialogKind::open, FileDialogFilter::text,
         L"Text Files (*.txt, *.rtf)\0*.txt;*.rtf\0All Files (*.*)\0*.*\0\0"sv, 0x808},
        // The save dialog leaves the current directory alone as well.
        {FileDialogKind::save, FileDialogFilter::json, L"JSON Files (*.json)\0*.json\0All Files (*.*)\0*.*\0\0"sv,
         OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR},
        {FileDialogKind::save, FileDialogFilter::text, L"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0"sv,
         OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR},
    };
    for (const DialogCase& c : cases) {
        FileDialogRecord dialog;
        fill_file_dialog_record(dialog, c.kind, c.filter);
        const OPENFILENAMEW& record = dialog.record;
        EXPECT_EQ(record.lStructSize, 152u);
        EXPECT_EQ(record.Flags, c.flags);
        EXPECT_EQ(record.nFilterIndex, 1u);
        EXPECT_EQ(record.nMaxFile, 260u);
        EXPECT_EQ(record.lpstrFile, dialog.file.data());
        EXPECT_EQ(std::wstring_view(dialog.file.data(), 260), std::wstring(260, L'\0'));
        EXPECT_EQ(std::wstring_view(record.lpstrFilter, c.filter_text.size()), c.filter_text);
        EXPECT_EQ(record.hwndOwner, nullptr);
        EXPECT_EQ(record.lpstrTitle, nullptr);
        EXPECT_EQ(record.lpstrInitialDir, nullptr);
        EXPECT_EQ(record.lpstrDefExt, nullptr);
        EXPECT_EQ(record.lpstrCustomFilter, nullptr);
        EXPECT_EQ(record.lpstrFileTitle, nullptr);
        EXPECT_EQ(record.FlagsEx, 0u);
    }
}

TEST(ShellRecordsWin32, TheElevatedStartAsksForRunasWithoutArguments) {
    const ElevatedStartCall call = elevated_start_call("C:\\Program Files\\Quillon\\quillon.exe");
    EXPECT_EQ(std::wstring_view(call.verb), L"runas");
    EXPECT_EQ(call.file, L"C:\\Program Files\\Quillon\\quillon.exe");
    EXPECT_EQ(call.parameters, nullptr);
    EXPECT_EQ(call.directory, nullptr);
    EXPECT_EQ(call.show, SW_SHOW);
}

}  // namespace
}  // namespace quillon

#endif
