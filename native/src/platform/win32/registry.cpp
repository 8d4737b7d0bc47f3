/*
 * Implements the registry port over the Win32 registry, rooted at HKEY_CURRENT_USER. Keys cross
 * the port as opaque RegistryKey values that are the HKEY cast back and forth, so a key from
 * open_user_key or create_user_key goes back through close_key. Every call returns the raw LSTATUS
 * and leaves error handling to the caller. The UTF-16 names and texts are turned into wide strings
 * on each call.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/ports.h"
#include "platform/win32/text.h"

namespace quillon {

namespace {

HKEY to_hkey(RegistryKey key) { return reinterpret_cast<HKEY>(key); }

class Win32Registry final : public RegistryPort {
public:
    // Writable asks for read and write access, otherwise read only. `key` is set only on success
    // and keeps its old value on failure.
    long open_user_key(std::u16string_view path, bool writable, RegistryKey& key) override {
        HKEY opened = nullptr;
        const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0,
                                             writable ? KEY_READ | KEY_WRITE : KEY_READ, &opened);
        if (status == ERROR_SUCCESS) key = reinterpret_cast<RegistryKey>(opened);
        return status;
    }

    // Opens the key or makes it if absent, always with read and write access.
    long create_user_key(std::u16string_view path, RegistryKey& key) override {
        HKEY created = nullptr;
        const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, nullptr, 0,
                                               KEY_READ | KEY_WRITE, nullptr, &created, nullptr);
        if (status == ERROR_SUCCESS) key = reinterpret_cast<RegistryKey>(created);
        return status;
    }

    long enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name, std::uint32_t& length) override {
        // `length` goes both ways. In, it is capped to the span's size; out, it holds what
        // RegEnumKeyExW reported in characters.
        DWORD size = static_cast<DWORD>(std::min<std::size_t>(length, name.size()));
        const LSTATUS status = RegEnumKeyExW(to_hkey(key), index, reinterpret_cast<LPWSTR>(name.data()), &size, nullptr,
                                             nullptr, nullptr, nullptr);
        length = size;
        return status;
    }

    long get_text_value(RegistryKey key, std::u16string_view subkey, std::u16string_view value,
                        std::span<char16_t> buffer, std::uint32_t& size) override {
        // `size` is in bytes, capped to the buffer's bytes: a 100-unit buffer allows at most 200.
        // On return it holds the bytes written or needed, and only string values are accepted.
        DWORD bytes = static_cast<DWORD>(std::min<std::size_t>(size, buffer.size() * sizeof(char16_t)));
        const std::wstring subkey_name = to_wide(subkey);
        // An empty subkey reads the value from `key` itself.
        const LSTATUS status = RegGetValueW(to_hkey(key), subkey.empty() ? nullptr : subkey_name.c_str(),
                                            to_wide(value).c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &bytes);
        size = bytes;
        return status;
    }

    long set_text_value(RegistryKey key, std::u16string_view value, std::u16string_view text) override {
        const std::wstring data = to_wide(text);
        // The length counts the terminating null, so "abc" is stored as 8 bytes.
        return RegSetValueExW(to_hkey(key), to_wide(value).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }

    long delete_value(RegistryKey key, std::u16string_view value) override {
        return RegDeleteValueW(to_hkey(key), to_wide(value).c_str());
    }

    void close_key(RegistryKey key) override { RegCloseKey(to_hkey(key)); }
};

}  // namespace

RegistryPort& win32_registry() {
    static Win32Registry registry;
    return registry;
}

}  // namespace quillon
