// What the JSON readers of the settings types answer, and the two styles in
// which the writers lay out their text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quillon {

// Either the value that was read or the reader's error text, never both: a
// reader that fails hands back no partial record.
template <typename T>
struct JsonRead {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }

    static JsonRead success(T read) { return JsonRead{std::move(read), {}}; }
    static JsonRead failure(std::string text) { return JsonRead{std::nullopt, std::move(text)}; }
};

// Compact: no whitespace at all (command replies). Pretty: one member or element
// per line, two spaces per level (settings.json and exported lists).
enum class JsonStyle : std::uint8_t { Compact, Pretty };

}  // namespace quillon
