/*
 * Builds the English texts of the settings readers' data errors. The "found" helpers name the kind
 * and value that was met. The joining helpers put a found part and an expected part into one
 * sentence. Strings and unknown variant names are shortened before they are shown, and each
 * character of a string is passed through append_shown_character. plain_decimal gives floats their
 * fixed-point layout.
 */
#include "settings/json_errors.h"

#include <charconv>
#include <cstdlib>

#include "text/utf.h"

namespace quillon::json_detail {

namespace {

// Control characters are shown escaped so that an error text stays on one line
// and shows exactly which invisible character was met.
void append_shown_character(std::string& out, unsigned char c) {
    // The usual escapes get their short backslash form.
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\0': out += "\\0"; return;
        default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        static constexpr char hex[] = "0123456789abcdef";
        out += "\\u{";
        if (c >= 0x10) out += hex[c >> 4];
        out += hex[c & 0xF];
        out += '}';
        return;
    }
    // Bytes from 0x80 up are copied unchanged, one by one.
    out += static_cast<char>(c);
}

}  // namespace

std::string found_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string found_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

// Uses the same wording as the signed overload, so the message does not tell signed from unsigned.
std::string found_unsigned(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string found_float(double value) { return "floating point `" + plain_decimal(value) + "`"; }

// Texts that reach an error are shown by their start only: the error names
// the value, it does not carry it back whole (a page shows the error).
std::string found_string(std::string_view value) {
    std::string out = "string \"";
    // Escaping runs after shortening, so the added backslashes do not count against the shortened
    // length.
    for (char c : shortened_for_echo(value)) append_shown_character(out, static_cast<unsigned char>(c));
    out += '"';
    return out;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

// Names follow in array order, each in backticks and separated by commas: "x" against {"a","b"}
// gives "unknown variant `x`, expected one of `a`, `b`". An empty list leaves the text ending in
// "one of ".
std::string unknown_variant(std::string_view name, std::span<const char* const> names) {
    std::string out = "unknown variant `" + shortened_for_echo(name) + "`, expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

std::string plain_decimal(double value) {
    // Shortest round-trip digits in scientific form ("1.5e+20"), then laid out
    // without an exponent.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc{}) return "0.0";
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    std::string out;
    // The sign is removed first so that the digit work sees only the magnitude; it is put back for
    // inf and every finite value.
    if (!text.empty() && text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    if (text == "inf") return out + "inf";
    // NaN comes out as "NaN" with no sign, whatever sign to_chars wrote.
    if (text == "nan") return "NaN";
    std::size_t e = text.find('e');
    std::string digits;
    // The mantissa's digits with the point dropped: "1.5" gives "15".
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // The exponent keeps its sign: "e-04" reads as -4.
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The value is 0.digits * 10^(exponent + 1).
    int point = exponent + 1;
    // A point at or before the first digit: 1e-04 gives point -3, so "0." is followed by three
    // zeros and "1", making "0.0001".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

}  // namespace quillon::json_detail
