// A registry that hands every call to another one. A test derives from it and
// overrides only the calls it changes (a slow list, a read that throws, a
// record of the threads that read).
#pragma once

#include "platform/registry.h"

namespace quillon {

class RegistryRelay : public RegistryPort {
public:
    explicit RegistryRelay(RegistryPort& inner) : inner_(inner) {}

    long open_user_key(std::u16string_view path, bool writable, RegistryKey& key) override {
        return inner_.open_user_key(path, writable, key);
    }
    long create_user_key(std::u16string_view path, RegistryKey& key) override {
        return inner_.create_user_key(path, key);
    }
    long enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name, std::uint32_t& length) override {
        return inner_.enum_subkey(key, index, name, length);
    }
    long get_text_value(RegistryKey key, std::u16string_view subkey, std::u16string_view value,
                        std::span<char16_t> buffer, std::uint32_t& size) override {
        return inner_.get_text_value(key, subkey, value, buffer, size);
    }
    long set_text_value(RegistryKey key, std::u16string_view value, std::u16string_view text) override {
        return inner_.set_text_value(key, value, text);
    }
    long delete_value(RegistryKey key, std::u16string_view value) override { return inner_.delete_value(key, value); }
    void close_key(RegistryKey key) override { inner_.close_key(key); }

private:
    RegistryPort& inner_;
};

}  // namespace quillon
