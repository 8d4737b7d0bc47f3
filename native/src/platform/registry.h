// Port: the registry of the current user (RegOpenKeyExW, RegEnumKeyExW,
// RegGetValueW, RegCreateKeyExW, RegSetValueExW, RegDeleteValueW, RegCloseKey).
// Answers are the system's error numbers: 0 for success.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillon {

using RegistryKey = std::uintptr_t;

inline constexpr long REGISTRY_OK = 0;
inline constexpr long REGISTRY_NOT_FOUND = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr long REGISTRY_ACCESS_DENIED = 5;    // ERROR_ACCESS_DENIED
inline constexpr long REGISTRY_MORE_DATA = 234;      // ERROR_MORE_DATA
inline constexpr long REGISTRY_NO_MORE_ITEMS = 259;  // ERROR_NO_MORE_ITEMS
inline constexpr long REGISTRY_WRONG_TYPE = 13;      // ERROR_INVALID_DATA

class RegistryPort {
public:
    virtual ~RegistryPort() = default;
    // Opens a key under HKEY_CURRENT_USER for reading, or for writing too.
    virtual long open_user_key(std::u16string_view path, bool writable, RegistryKey& key) = 0;
    // Opens the key, creating it and its parents when missing.
    virtual long create_user_key(std::u16string_view path, RegistryKey& key) = 0;
    // The name of the subkey at `index`; `length` goes in as the buffer's size
    // and comes out as the name's length without the terminating null.
    virtual long enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name, std::uint32_t& length) = 0;
    // A text value (REG_SZ) of `subkey` (empty: the key itself). `size` comes
    // out in bytes, terminating null included.
    virtual long get_text_value(RegistryKey key, std::u16string_view subkey, std::u16string_view value,
                                std::span<char16_t> buffer, std::uint32_t& size) = 0;
    virtual long set_text_value(RegistryKey key, std::u16string_view value, std::u16string_view text) = 0;
    virtual long delete_value(RegistryKey key, std::u16string_view value) = 0;
    virtual void close_key(RegistryKey key) = 0;
};

}  // namespace quillon
