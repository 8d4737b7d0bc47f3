// set_autostart against the real registry and executable path (under Wine):
// the Run key value as the system stores it.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "platform/process.h"
#include "platform/win32/ports.h"
#include "platform/win32/text.h"

namespace quillon {
namespace {

// The per-user Run key under HKEY_CURRENT_USER, read and written directly here to see what
// set_autostart really stores.
constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct RawValue {
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

// Reads a Run value's type and raw bytes in two queries, first for the size and then for the data;
// a missing key or a missing value both yield an empty optional.
std::optional<RawValue> run_value(const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    RawValue value;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.bytes.resize(size);
        status = RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size);
    }
    RegCloseKey(key);
    // Checked only after closing the key, so the key is released whichever of the two queries
    // failed.
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}

void put_run_value(const wchar_t* name, std::wstring_view text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring data(text);
    // The byte count includes the terminating NUL, as REG_SZ data is stored.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

class AutostartWin32Test : public ::testing::Test {
protected:
    // Turns autostart off after each test so the real registry keeps no value; the result is not
    // checked.
    void TearDown() override { set_autostart(win32_registry(), system_process(), false); }
};

TEST_F(AutostartWin32Test, TheRunValueIsTheQuotedPathWithItsNulAndGoesAgain) {
    put_run_value(L"Tarrow", L"C:\\tarrow.exe");
    ASSERT_TRUE(set_autostart(win32_registry(), system_process(), true).ok());

    const Result<std::string> executable = system_process().executable_path();
    ASSERT_TRUE(executable.ok());
    const std::wstring expected = L"\"" + to_wide(*executable.value) + L"\" --background";
    const std::optional<RawValue> value = run_value(L"Quillon");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    // wchar_t is two bytes on Windows, so a string of n characters plus its NUL takes (n + 1) * 2
    // bytes.
    ASSERT_EQ(value->bytes.size(), (expected.size() + 1) * 2);
    const std::wstring stored(reinterpret_cast<const wchar_t*>(value->bytes.data()), expected.size() + 1);
    EXPECT_EQ(stored, expected + L'\0');
    // Enabling also removed the other value written at the start.
    EXPECT_FALSE(run_value(L"Tarrow").has_value());

    put_run_value(L"Tarrow", L"C:\\tarrow.exe");
    // The other value is written again to show that disabling removes it as well.
    ASSERT_TRUE(set_autostart(win32_registry(), system_process(), false).ok());
    EXPECT_FALSE(run_value(L"Quillon").has_value());
    EXPECT_FALSE(run_value(L"Tarrow").has_value());
    // Nothing left to delete is no failure.
    EXPECT_TRUE(set_autostart(win32_registry(), system_process(), false).ok());
}

}  // namespace
}  // namespace quillon

#endif
