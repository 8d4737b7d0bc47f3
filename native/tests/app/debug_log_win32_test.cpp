// The log writer on the real environment and file system; runs under Wine.
#ifdef _WIN32

#include <windows.h>

#include <fstream>
#include <iterator>

#include "support/keyboard_fixture.h"

namespace quillon::testing {
namespace {

// Makes a folder under the system temp path, named with this process's id so that concurrent runs
// do not share it; if the folder already exists, the failed create is ignored and the folder is
// reused.
std::wstring fresh_folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"quillon-log-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::string read_file(const std::wstring& path) {
    // Binary mode, so the comparison sees the exact bytes the writer wrote; a missing file reads
    // as empty.
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Win32DebugLogTest, TheWriterLogsIntoTemp) {
    const std::wstring folder = fresh_folder();
    const std::wstring path = folder + L"\\quillon_debug.log";
    std::ofstream(path.c_str(), std::ios::binary) << "[CORE] earlier run\n";
    wchar_t saved_temp[MAX_PATH] = L"";
    // Saved so it can be restored below. A result of 0 means TEMP was unset, and restoring with
    // nullptr removes it again.
    const DWORD saved = GetEnvironmentVariableW(L"TEMP", saved_temp, MAX_PATH);
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    {
        ScopedProgramContext run{system_ports()};
        start_file_logger_once();
        debug_log("first");
        debug_log("Việt");
    }
    SetEnvironmentVariableW(L"TEMP", saved > 0 ? saved_temp : nullptr);
    EXPECT_EQ(read_file(path), "[CORE] first\n[CORE] Việt\n");
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace quillon::testing

#endif
