// The texts of the data errors that the settings readers report, shared by the
// text source and the parsed-value source. Internal to the settings module.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillon::json_detail {

// Thrown inside a read and caught at the public entry point, which turns it
// into the reader's error result; nothing outside the settings module sees it.
struct JsonReadFailure {
    std::string text;
};

// The "found" part of an invalid-type error: what kind of value was met.
std::string found_boolean(bool value);
std::string found_integer(std::int64_t value);
std::string found_unsigned(std::uint64_t value);
std::string found_float(double value);
std::string found_string(std::string_view value);
inline constexpr std::string_view FOUND_NULL = "null";
inline constexpr std::string_view FOUND_SEQUENCE = "sequence";
inline constexpr std::string_view FOUND_MAP = "map";

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_variant(std::string_view name, std::span<const char* const> names);

// A double as its shortest round-trip digits in plain decimal notation, always
// with a decimal point ("1.0", "0.0001", "100000000000000000000.0").
std::string plain_decimal(double value);

}  // namespace quillon::json_detail
