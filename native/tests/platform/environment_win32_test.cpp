// The Win32 environment port against the process's own environment; runs
// under Wine.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/environment.h"

namespace quillon {
namespace {

TEST(Win32EnvironmentTest, ReadsSetAndMissingVariables) {
    Environment& environment = system_environment();
    SetEnvironmentVariableW(L"QUILLON_TEST_VALUE", L"Tiếng Việt");
    EXPECT_EQ(environment.variable(u"QUILLON_TEST_VALUE"), std::u16string(u"Tiếng Việt"));
    SetEnvironmentVariableW(L"QUILLON_TEST_VALUE", nullptr);
    EXPECT_EQ(environment.variable(u"QUILLON_TEST_VALUE"), std::nullopt);
}

}  // namespace
}  // namespace quillon

#endif
