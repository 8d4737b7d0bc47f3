// The stand-in desktop's registry: an in-memory tree of keys under
// HKEY_CURRENT_USER with text values, answering as the system's registry
// functions do (the same error numbers, the same buffer rules). Tests fill it
// and can make it fail on request.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace quillon {

class DesktopRegistry final : public RegistryPort {
public:
    DesktopRegistry();
    ~DesktopRegistry() override;

    // ---- Scripting ----
    // Sets a text value, creating the key and its parents (path with "\").
    void put_text(std::u16string_view path, std::u16string_view value, std::u16string_view text);
    // Puts a value that is not text (reading it as text fails).
    void put_number(std::u16string_view path, std::u16string_view value, std::uint32_t number);
    void remove_key(std::u16string_view path);
    void clear();
    // Every open, create or write answers `error` while it is not 0.
    void fail_with(long error);
    // How many keys are open now (a reader must close what it opens).
    std::size_t open_key_count() const;
    std::size_t open_calls() const;
    std::optional<std::u16string> text(std::u16string_view path, std::u16string_view value) const;

    // ---- RegistryPort ----
    long open_user_key(std::u16string_view path, bool writable, RegistryKey& key) override;
    long create_user_key(std::u16string_view path, RegistryKey& key) override;
    long enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name, std::uint32_t& length) override;
    long get_text_value(RegistryKey key, std::u16string_view subkey, std::u16string_view value,
                        std::span<char16_t> buffer, std::uint32_t& size) override;
    long set_text_value(RegistryKey key, std::u16string_view value, std::u16string_view text) override;
    long delete_value(RegistryKey key, std::u16string_view value) override;
    void close_key(RegistryKey key) override;

    struct Node;

private:
    Node* find(std::u16string_view path) const;
    Node* find_or_create(std::u16string_view path);

    mutable std::mutex mutex_;
    std::unique_ptr<Node> root_;
    std::map<RegistryKey, Node*> open_;
    RegistryKey next_handle_ = 0x100;
    long failure_ = 0;
    std::size_t open_calls_ = 0;
};

}  // namespace quillon
