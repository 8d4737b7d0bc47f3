// The Win32 environment-and-file port and the log writer on the real file
// system; runs under Wine.
#ifdef _WIN32

#include <windows.h>

#include <fstream>
#include <iterator>

#include "keyboard_fixture.h"
#include "text/utf.h"

namespace quillon::testing {
namespace {

// The folder name carries the process id, so test processes running at the same time do not share
// it. A failed CreateDirectoryW, such as for a folder left by an earlier run, is ignored and the
// folder is used as it is.
std::wstring fresh_folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"quillon-log-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_file(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each wchar_t is copied into a char16_t, which keeps the UTF-16 text unchanged on Windows.
std::string utf8(const std::wstring& text) { return utf16_to_utf8(std::u16string(text.begin(), text.end())); }

TEST(Win32EnvironmentFilesTest, ReadsVariablesAndAppendsToFiles) {
    EnvironmentFiles& files = system_environment_files();
    SetEnvironmentVariableW(L"QUILLON_TEST_VALUE", L"Tiếng Việt");
    EXPECT_EQ(files.environment_variable(u"QUILLON_TEST_VALUE"), std::u16string(u"Tiếng Việt"));
    // Passing nullptr removes the variable, so the lookup then finds nothing.
    SetEnvironmentVariableW(L"QUILLON_TEST_VALUE", nullptr);
    EXPECT_EQ(files.environment_variable(u"QUILLON_TEST_VALUE"), std::nullopt);

    const std::wstring folder = fresh_folder();
    const std::wstring path = folder + L"\\appended.txt";
    // Deleting a file that does not yet exist reports failure.
    EXPECT_FALSE(files.delete_file(utf8(path)));
    EXPECT_TRUE(files.append_to_file(utf8(path), "one\n"));
    EXPECT_TRUE(files.append_to_file(utf8(path), "two\n"));
    EXPECT_EQ(read_file(path), "one\ntwo\n");
    EXPECT_TRUE(files.delete_file(utf8(path)));
    RemoveDirectoryW(folder.c_str());
}

TEST(Win32EnvironmentFilesTest, TheWriterLogsIntoTemp) {
    const std::wstring folder = fresh_folder();
    const std::wstring path = folder + L"\\quillon_debug.log";
    // The expected log below lacks this earlier line, so the writer must start a fresh file rather
    // than append to it.
    std::ofstream(path.c_str(), std::ios::binary) << "[CORE] earlier run\n";
    wchar_t saved_temp[MAX_PATH] = L"";
    const DWORD saved = GetEnvironmentVariableW(L"TEMP", saved_temp, MAX_PATH);
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    {
        ScopedKeyboardContext run{KeyboardPorts{system_clock(), system_environment_files()}};
        start_file_logger_once();
        debug_log("first");
        debug_log("Việt");
    }
    // A zero from the earlier lookup means TEMP was unset, so it is removed again rather than set
    // to an empty value.
    SetEnvironmentVariableW(L"TEMP", saved > 0 ? saved_temp : nullptr);
    EXPECT_EQ(read_file(path), "[CORE] first\n[CORE] Việt\n");
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace quillon::testing

#endif
