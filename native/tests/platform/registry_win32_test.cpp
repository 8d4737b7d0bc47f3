// The Win32 registry port against the real registry (run under Wine): what
// the game-list reader and the autostart value rely on.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/win32/ports.h"

namespace quillon {
namespace {

// The key every test works under; SetUp and TearDown delete its parent Software\QuillonTest under
// HKEY_CURRENT_USER, so each test starts and ends with none of it left.
constexpr std::u16string_view TEST_KEY = u"Software\\QuillonTest\\Children";

class RegistryWin32Test : public ::testing::Test {
protected:
    RegistryPort& registry = win32_registry();

    // Clearing before the test as well as after means keys left by an earlier run that stopped
    // midway cannot add to the subkeys a test counts.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillonTest"); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillonTest"); }

    // Creates TEST_KEY\subkey and writes one text value in it; an ASSERT failing here only returns
    // from put, and gtest marks the test failed.
    void put(std::u16string_view subkey, std::u16string_view value, std::u16string_view text) {
        RegistryKey key = 0;
        ASSERT_EQ(registry.create_user_key(std::u16string(TEST_KEY) + u"\\" + std::u16string(subkey), key),
                  REGISTRY_OK);
        ASSERT_EQ(registry.set_text_value(key, value, text), REGISTRY_OK);
        registry.close_key(key);
    }
};

TEST_F(RegistryWin32Test, MissingKeyIsNotFound) {
    RegistryKey key = 0;
    EXPECT_EQ(registry.open_user_key(u"Software\\QuillonTest\\Nowhere", false, key), REGISTRY_NOT_FOUND);
}

TEST_F(RegistryWin32Test, EnumeratesSubkeysAndReadsTheirTextValues) {
    put(u"first", u"MatchedExeFullPath", u"C:\\Games\\One\\one.exe");
    put(u"second", u"Other", u"x");
    RegistryKey key = 0;
    ASSERT_EQ(registry.open_user_key(TEST_KEY, false, key), REGISTRY_OK);
    std::array<char16_t, 128> name{};
    std::array<char16_t, 1024> value{};
    std::u16string found;
    std::uint32_t index = 0;
    for (;; ++index) {
        // In and out: the name buffer's capacity in characters on the way in, the subkey name's
        // length on the way out, as the string_view built from it below shows.
        std::uint32_t length = name.size();
        const long status = registry.enum_subkey(key, index, name, length);
        if (status != REGISTRY_OK) {
            EXPECT_EQ(status, REGISTRY_NO_MORE_ITEMS);
            break;
        }
        // Size is in bytes: 1024 characters are 2048 bytes. On success it holds the bytes read,
        // terminator included, so "C:\Games\One\one.exe" gives 42 bytes and 42 / 2 - 1 = 20
        // characters.
        std::uint32_t size = value.size() * 2;
        const long read =
            registry.get_text_value(key, std::u16string_view(name.data(), length), u"MatchedExeFullPath", value, size);
        if (read == REGISTRY_OK) {
            found.assign(value.data(), size / 2 - 1);
        } else {
            EXPECT_EQ(read, REGISTRY_NOT_FOUND);
        }
    }
    // The loop ends at the first index past the last subkey, so two subkeys leave index at 2.
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(found, u"C:\\Games\\One\\one.exe");
    registry.close_key(key);
}

TEST_F(RegistryWin32Test, ValueLongerThanTheBufferIsRefused) {
    // Forty characters plus the terminator need 82 bytes, more than the 32 bytes the 16-character
    // buffer offers.
    put(u"long", u"MatchedExeFullPath", std::u16string(40, u'x'));
    RegistryKey key = 0;
    ASSERT_EQ(registry.open_user_key(TEST_KEY, false, key), REGISTRY_OK);
    std::array<char16_t, 16> small{};
    std::uint32_t size = small.size() * 2;
    EXPECT_EQ(registry.get_text_value(key, u"long", u"MatchedExeFullPath", small, size), REGISTRY_MORE_DATA);
    registry.close_key(key);
}

TEST_F(RegistryWin32Test, NumberIsNotReadAsText) {
    RegistryKey key = 0;
    ASSERT_EQ(registry.create_user_key(TEST_KEY, key), REGISTRY_OK);
    const DWORD number = 7;
    // Written through the raw API, as the port only writes text values.
    ASSERT_EQ(RegSetValueExW(reinterpret_cast<HKEY>(key), L"Number", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    std::array<char16_t, 16> buffer{};
    std::uint32_t size = buffer.size() * 2;
    // An empty subkey name reads from the open key itself, as the text test below also relies on.
    EXPECT_NE(registry.get_text_value(key, u"", u"Number", buffer, size), REGISTRY_OK);
    registry.close_key(key);
}

TEST_F(RegistryWin32Test, WritesAndDeletesAValue) {
    RegistryKey key = 0;
    ASSERT_EQ(registry.create_user_key(TEST_KEY, key), REGISTRY_OK);
    EXPECT_EQ(registry.set_text_value(key, u"Quillon", u"\"C:\\Apps\\quillon.exe\" --background"), REGISTRY_OK);
    std::array<char16_t, 64> buffer{};
    std::uint32_t size = buffer.size() * 2;
    ASSERT_EQ(registry.get_text_value(key, u"", u"Quillon", buffer, size), REGISTRY_OK);
    EXPECT_EQ(std::u16string(buffer.data(), size / 2 - 1), u"\"C:\\Apps\\quillon.exe\" --background");
    EXPECT_EQ(registry.delete_value(key, u"Quillon"), REGISTRY_OK);
    // A second delete of the same value reports not found rather than success.
    EXPECT_EQ(registry.delete_value(key, u"Quillon"), REGISTRY_NOT_FOUND);
    registry.close_key(key);
}

}  // namespace
}  // namespace quillon

#endif
