// The one settings record of the program and its component types.
// Plain data: every holder keeps a whole copy of its own (copying the record is
// a deep copy, since every field is a value type). Their JSON forms are read in
// json_reader.cpp and written in json_writer.cpp.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "settings/json_read.h"

namespace quillon {

enum class InputMethod : std::uint8_t { Telex = 0, Telex2 = 1, Vni = 2, Viqr = 3 };

enum class OutputEncoding : std::uint8_t {
    Unicode = 0,
    UnicodeComposed = 1,
    Tcvn3 = 2,
    VniWindows = 3,
    Viqr = 4,
    Windows1258 = 5,
};

// Every record type reads its JSON form from text (settings.json, an import
// file: errors end with "at line L column C") or from a parsed value (a command's
// argument: errors without a position), and writes it in either style.
// The value overloads take exactly `nlohmann::json`, so that a string argument
// always means JSON text.

struct HotkeySettings {
    std::string toggleLanguage;

    static Result<HotkeySettings> deserialize(std::string_view json_text);
    template <std::same_as<nlohmann::json> Value>
    static Result<HotkeySettings> deserialize(const Value& value);
    std::string serialize(JsonStyle style) const;

    bool operator==(const HotkeySettings&) const = default;
};

struct AbbreviationEntry {
    std::string trigger;
    std::string replacement;
    bool enabled = true;

    // Spelled `new` elsewhere; a C++ keyword, hence `make`.
    static AbbreviationEntry make(std::string trigger, std::string replacement);

    static Result<AbbreviationEntry> deserialize(std::string_view json_text);
    template <std::same_as<nlohmann::json> Value>
    static Result<AbbreviationEntry> deserialize(const Value& value);
    std::string serialize(JsonStyle style) const;

    bool operator==(const AbbreviationEntry&) const = default;
};

// Field order is the declaration order of the JSON keys and of the array form.
struct QuillonSettings {
    bool enabled = true;
    InputMethod inputMethod = InputMethod::Telex;
    OutputEncoding outputEncoding = OutputEncoding::Unicode;
    HotkeySettings hotkey;
    bool abbreviationsEnabled = true;
    std::vector<AbbreviationEntry> abbreviations;
    bool autoCorrect = true;
    bool spellCheck = true;
    bool autoEnglish = true;
    bool disableInGames = true;
    bool suggestions = true;
    bool startWithOs = false;
    bool modernTonePlacement = true;
    bool freeDKey = true;
    bool shorthandDEnabled = true;
    bool keepInvalidStateOnBackspace = true;
    bool quickCalcEnabled = true;
    bool autoCapitalize = true;
    std::string osdPosition;
    std::vector<std::string> excludedApps;

    // A deep copy; the record holds only values, so this is the copy constructor.
    QuillonSettings clone() const { return *this; }

    static Result<QuillonSettings> deserialize(std::string_view json_text);
    template <std::same_as<nlohmann::json> Value>
    static Result<QuillonSettings> deserialize(const Value& value);
    std::string serialize(JsonStyle style) const;

    bool operator==(const QuillonSettings&) const = default;
};

std::string default_toggle_language();
std::string default_osd_position();
std::vector<AbbreviationEntry> default_abbreviations();
QuillonSettings default_settings();

// The JSON names of the two enumerations ("telex", "vni-windows", ...).
const char* input_method_name(InputMethod method);
const char* output_encoding_name(OutputEncoding encoding);

// The number of the settings field that `key` names (0 to 19, in declaration
// order), compared byte for byte; SETTINGS_FIELD_COUNT for any other key.
inline constexpr std::size_t SETTINGS_FIELD_COUNT = 20;
std::size_t settings_field_index(std::string_view key);

// A name to its code; any other text (other case, spaces) is an
// "unknown variant" error listing the type's names.
Result<InputMethod> input_method_from_name(std::string_view name);
Result<OutputEncoding> output_encoding_from_name(std::string_view name);

// The enumerations' JSON readers (the name as a string, or an object whose one
// member is the name with the value null) and writers (the name as a string).
Result<InputMethod> deserialize_input_method(std::string_view json_text);
template <std::same_as<nlohmann::json> Value>
Result<InputMethod> deserialize_input_method(const Value& value);
Result<OutputEncoding> deserialize_output_encoding(std::string_view json_text);
template <std::same_as<nlohmann::json> Value>
Result<OutputEncoding> deserialize_output_encoding(const Value& value);
std::string serialize_input_method(InputMethod method);
std::string serialize_output_encoding(OutputEncoding encoding);

// A settings or import file's text as the text readers take it: without the
// UTF-8 byte-order mark that older editors put at its start. The readers
// themselves refuse the mark (it is no JSON whitespace), and no writer adds it.
std::string_view without_byte_order_mark(std::string_view file_text);

// Lists of abbreviations: the import file's text (whitespace, one array of
// entries, whitespace) or a parsed array; and the content of an export file.
Result<std::vector<AbbreviationEntry>> abbreviations_from_json_text(std::string_view json_text);
Result<std::vector<AbbreviationEntry>> abbreviations_from_value(const nlohmann::json& value);
std::string abbreviations_to_pretty_json(const std::vector<AbbreviationEntry>& entries);

// Reads the member "newSettings" of a command's argument object. The error is
// the command's whole argument error: "invalid args `newSettings` for command
// `save_settings`: " and the reason (the reader's error, or the missing key).
Result<QuillonSettings> settings_from_command_arg(const nlohmann::json& args);

// The readers' texts for a parsed value that does not fit, for the other
// command arguments: "invalid type: integer `5`, expected a string", and
// "invalid value: integer `-1`, expected " and the expected part.
std::string invalid_type_error(const nlohmann::json& value, std::string_view expected);
std::string invalid_value_error(const nlohmann::json& value, std::string_view expected);

extern template Result<HotkeySettings> HotkeySettings::deserialize(const nlohmann::json&);
extern template Result<AbbreviationEntry> AbbreviationEntry::deserialize(const nlohmann::json&);
extern template Result<QuillonSettings> QuillonSettings::deserialize(const nlohmann::json&);
extern template Result<InputMethod> deserialize_input_method(const nlohmann::json&);
extern template Result<OutputEncoding> deserialize_output_encoding(const nlohmann::json&);

}  // namespace quillon
