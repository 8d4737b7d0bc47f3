// The Win32 process port against the running test program (under Wine).
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/win32/text.h"

namespace quillon {
namespace {

TEST(ProcessWin32, TheExecutablePathNamesThisProgram) {
    const Result<std::string> executable = system_process().executable_path();
    ASSERT_TRUE(executable.ok()) << executable.error;
    EXPECT_TRUE(executable.value->ends_with("\\platform_tests.exe")) << *executable.value;
    const DWORD attributes = GetFileAttributesW(to_wide(*executable.value).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The answer is the token's: a process whose token reports a full elevation
// type is elevated, a limited one is not.
TEST(ProcessWin32, ElevationFollowsTheProcessToken) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    TOKEN_ELEVATION_TYPE type{};
    DWORD size = 0;
    const bool known = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
    CloseHandle(token);
    const bool elevated = system_process().is_elevated();
    if (known && type == TokenElevationTypeFull) {
        EXPECT_TRUE(elevated);
    }
    if (known && type == TokenElevationTypeLimited) {
        EXPECT_FALSE(elevated);
    }
    EXPECT_EQ(system_process().is_elevated(), elevated);
}

}  // namespace
}  // namespace quillon

#endif
