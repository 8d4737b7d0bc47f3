// The JSON readers of the settings types. Each type has one reader, written
// once over the steps that both sources offer (JsonTextSource for text,
// JsonValueSource for parsed values); the sources differ only in how they meet
// the faults that the text itself can hold.
#include <array>
#include <nlohmann/json.hpp>

#include "settings/json_errors.h"
#include "settings/json_text_source.h"
#include "settings/json_value_source.h"
#include "settings/settings.h"
#include "settings/settings_fields.h"

namespace quillon {

namespace {

using json_detail::JsonReadFailure;
using json_detail::JsonTextSource;
using json_detail::JsonValueSource;
using namespace settings_fields;

// The enum's value is its name's position in `names`, so the array must list names in the enum's
// order; the first equal entry wins. A name that is not found fails with every accepted name
// listed.
template <typename Enum, std::size_t N>
Result<Enum> enum_from_name(std::string_view name, const std::array<const char*, N>& names) {
    for (std::size_t code = 0; code < N; ++code) {
        if (name == names[code]) return Result<Enum>::success(static_cast<Enum>(code));
    }
    return Result<Enum>::failure(json_detail::unknown_variant(name, names));
}

template <typename Source>
std::string read_text(Source& source) {
    return source.read_string("a string");
}

template <typename Source>
bool read_switch(Source& source) {
    return source.read_bool("a boolean");
}

template <typename Source, typename Enum>
Enum read_enum(Source& source, Result<Enum> (*from_name)(std::string_view)) {
    // The source opens the enum and hands back its name in the frame. The lookup's failure text
    // goes to source.fail before end_enum closes the frame.
    auto frame = source.begin_enum();
    Result<Enum> code = from_name(frame.name);
    if (!code.ok()) source.fail(code.error);
    source.end_enum(frame);
    return *code.value;
}

template <typename Source, typename ReadElement>
auto read_list(Source& source, ReadElement read_element) {
    // The element type is whatever read_element returns for this source. Elements are read while
    // next_element reports another one, so an empty list yields an empty vector.
    std::vector<decltype(read_element(source))> out;
    auto frame = source.begin_list("a sequence");
    while (source.next_element(frame)) out.push_back(read_element(source));
    source.end_list(frame);
    return out;
}

template <typename Source>
void skip_member(Source& source, typename Source::Frame& frame) {
    // For an unknown member the value is entered and skipped, so the caller's next next_key call
    // finds the following key.
    source.begin_member_value(frame);
    source.skip_value();
}

template <typename Source>
HotkeySettings read_hotkey(Source& source) {
    HotkeySettings out;
    // The struct may come as an object keyed by name or as an array by position; frame.is_object
    // says which.
    auto frame = source.begin_struct("struct HotkeySettings");
    if (frame.is_object) {
        bool seen = false;
        std::string key;
        while (source.next_key(frame, key)) {
            // Keys other than toggleLanguage are skipped, not rejected.
            if (key != "toggleLanguage") {
                skip_member(source, frame);
                continue;
            }
            // A second toggleLanguage fails even when both values are equal.
            if (seen) source.fail(json_detail::duplicate_field(key));
            seen = true;
            source.begin_member_value(frame);
            out.toggleLanguage = read_text(source);
        }
        source.end_object(frame);
        // Checked after end_object, so an empty object {} fails with "missing field
        // `toggleLanguage`".
        if (!seen) source.fail(json_detail::missing_field("toggleLanguage"));
        return out;
    }
    // In the array form only the first element is read here; an empty array fails with invalid
    // length 0.
    bool present = source.next_element(frame);
    if (present) out.toggleLanguage = read_text(source);
    source.end_struct_array(frame);
    if (!present) source.fail(json_detail::invalid_length(0, "struct HotkeySettings with 1 element"));
    return out;
}

template <typename Source>
AbbreviationEntry read_entry(Source& source) {
    AbbreviationEntry out;
    auto frame = source.begin_struct("struct AbbreviationEntry");
    if (frame.is_object) {
        // One flag per known field, in the order trigger, replacement, enabled.
        std::array<bool, 3> seen{};
        std::string key;
        while (source.next_key(frame, key)) {
            // Known keys map to 0, 1 and 2; anything else gets -1 and is skipped.
            int field = key == "trigger" ? 0 : key == "replacement" ? 1 : key == "enabled" ? 2 : -1;
            if (field < 0) {
                skip_member(source, frame);
                continue;
            }
            if (seen[static_cast<std::size_t>(field)]) source.fail(json_detail::duplicate_field(key));
            seen[static_cast<std::size_t>(field)] = true;
            source.begin_member_value(frame);
            if (field == 0) out.trigger = read_text(source);
            if (field == 1) out.replacement = read_text(source);
            if (field == 2) out.enabled = read_switch(source);
        }
        source.end_object(frame);
        // enabled is not required; when it is absent it keeps the value `out` was created with.
        if (!seen[0]) source.fail(json_detail::missing_field("trigger"));
        if (!seen[1]) source.fail(json_detail::missing_field("replacement"));
        return out;
    }
    // Array form: trigger, replacement and, when present, enabled.
    std::size_t count = 0;
    // Nested so that each later element is asked for only after the one before it has been read.
    if (source.next_element(frame)) {
        out.trigger = read_text(source);
        ++count;
        if (source.next_element(frame)) {
            out.replacement = read_text(source);
            ++count;
            if (source.next_element(frame)) {
                out.enabled = read_switch(source);
                ++count;
            }
        }
    }
    source.end_struct_array(frame);
    // Two elements are enough. ["btw", "by the way"] gives count 2 and passes. ["btw"] gives count
    // 1 and "invalid length 1, expected struct AbbreviationEntry with 3 elements".
    if (count < 2) {
        source.fail(json_detail::invalid_length(count, "struct AbbreviationEntry with 3 elements"));
    }
    return out;
}

template <typename Source>
std::vector<AbbreviationEntry> read_entries(Source& source) {
    return read_list(source, [](Source& s) { return read_entry(s); });
}

// One reader per type of setting; the field list picks it by the member's type.
template <typename Source>
void read_value(Source& source, bool& out) {
    out = read_switch(source);
}

template <typename Source>
void read_value(Source& source, std::string& out) {
    out = read_text(source);
}

template <typename Source>
void read_value(Source& source, InputMethod& out) {
    out = read_enum(source, input_method_from_name);
}

template <typename Source>
void read_value(Source& source, OutputEncoding& out) {
    out = read_enum(source, output_encoding_from_name);
}

template <typename Source>
void read_value(Source& source, HotkeySettings& out) {
    out = read_hotkey(source);
}

template <typename Source>
void read_value(Source& source, std::vector<AbbreviationEntry>& out) {
    out = read_entries(source);
}

template <typename Source>
void read_value(Source& source, std::vector<std::string>& out) {
    out = read_list(source, [](Source& s) { return read_text(s); });
}

template <typename Source>
void read_settings_field(Source& source, QuillonSettings& out, std::size_t field) {
    // visit_settings_field hands over the field's descriptor, and its member pointer picks the
    // read_value overload that matches the member's type.
    visit_settings_field(field, [&](const auto& setting) { read_value(source, out.*setting.member); });
}

template <typename Source>
QuillonSettings read_settings(Source& source) {
    // Every field that the JSON leaves out keeps its default.
    QuillonSettings out = default_settings();
    // Unlike the other structs, no field is required here; duplicates are still refused for each
    // field.
    auto frame = source.begin_struct("struct QuillonSettings");
    if (frame.is_object) {
        std::array<bool, SETTINGS_FIELD_COUNT> seen{};
        std::string key;
        while (source.next_key(frame, key)) {
            std::size_t field = settings_field_index(key);
            // settings_field_index answers SETTINGS_FIELD_COUNT for a key it does not know, so
            // unknown keys are skipped.
            if (field == SETTINGS_FIELD_COUNT) {
                skip_member(source, frame);
                continue;
            }
            if (seen[field]) source.fail(json_detail::duplicate_field(key));
            seen[field] = true;
            source.begin_member_value(frame);
            read_settings_field(source, out, field);
        }
        source.end_object(frame);
        return out;
    }
    // In the array form, elements fill the fields in field-list order and a shorter array leaves
    // the rest at their defaults. Reading stops after SETTINGS_FIELD_COUNT elements, and any
    // further ones are left to end_struct_array.
    for (std::size_t field = 0; field < SETTINGS_FIELD_COUNT && source.next_element(frame); ++field) {
        read_settings_field(source, out, field);
    }
    source.end_struct_array(frame);
    return out;
}

template <typename T, typename Read>
Result<T> read_whole_text(std::string_view text, Read read) {
    // Any JsonReadFailure thrown during the read or by finish becomes the failure text, so the
    // caller gets a whole value or an error, never a partial record.
    try {
        JsonTextSource source(text);
        T value = read(source);
        // finish is called only after the value has been read, on the same source.
        source.finish();
        return Result<T>::success(std::move(value));
    } catch (const JsonReadFailure& failure) {
        return Result<T>::failure(failure.text);
    }
}

template <typename T, typename Read>
Result<T> read_parsed_value(const nlohmann::json& value, Read read) {
    try {
        // Unlike read_whole_text, no finish call follows the read.
        JsonValueSource source(value);
        return Result<T>::success(read(source));
    } catch (const JsonReadFailure& failure) {
        return Result<T>::failure(failure.text);
    }
}

}  // namespace

// A linear search over the field list. The returned index is the field's position in
// for_each_settings_field's order, and an unknown key returns SETTINGS_FIELD_COUNT.
std::size_t settings_field_index(std::string_view key) {
    std::size_t found = SETTINGS_FIELD_COUNT;
    std::size_t at = 0;
    for_each_settings_field([&](const auto& setting) {
        // Only the first match is kept, though every field is still visited.
        if (found == SETTINGS_FIELD_COUNT && key == setting.key) found = at;
        ++at;
    });
    return found;
}

Result<InputMethod> input_method_from_name(std::string_view name) {
    return enum_from_name<InputMethod>(name, INPUT_METHOD_NAMES);
}

Result<OutputEncoding> output_encoding_from_name(std::string_view name) {
    return enum_from_name<OutputEncoding>(name, OUTPUT_ENCODING_NAMES);
}

Result<QuillonSettings> QuillonSettings::deserialize(std::string_view json_text) {
    return read_whole_text<QuillonSettings>(json_text, [](auto& s) { return read_settings(s); });
}

template <std::same_as<nlohmann::json> Value>
Result<QuillonSettings> QuillonSettings::deserialize(const Value& value) {
    return read_parsed_value<QuillonSettings>(value, [](auto& s) { return read_settings(s); });
}
// An explicit instantiation for nlohmann::json, so other files that see only the declaration can
// call the constrained template; the same holds for the lines like it below.
template Result<QuillonSettings> QuillonSettings::deserialize(const nlohmann::json&);

Result<HotkeySettings> HotkeySettings::deserialize(std::string_view json_text) {
    return read_whole_text<HotkeySettings>(json_text, [](auto& s) { return read_hotkey(s); });
}

template <std::same_as<nlohmann::json> Value>
Result<HotkeySettings> HotkeySettings::deserialize(const Value& value) {
    return read_parsed_value<HotkeySettings>(value, [](auto& s) { return read_hotkey(s); });
}
template Result<HotkeySettings> HotkeySettings::deserialize(const nlohmann::json&);

Result<AbbreviationEntry> AbbreviationEntry::deserialize(std::string_view json_text) {
    return read_whole_text<AbbreviationEntry>(json_text, [](auto& s) { return read_entry(s); });
}

template <std::same_as<nlohmann::json> Value>
Result<AbbreviationEntry> AbbreviationEntry::deserialize(const Value& value) {
    return read_parsed_value<AbbreviationEntry>(value, [](auto& s) { return read_entry(s); });
}
template Result<AbbreviationEntry> AbbreviationEntry::deserialize(const nlohmann::json&);

Result<InputMethod> deserialize_input_method(std::string_view json_text) {
    return read_whole_text<InputMethod>(json_text, [](auto& s) { return read_enum(s, input_method_from_name); });
}

template <std::same_as<nlohmann::json> Value>
Result<InputMethod> deserialize_input_method(const Value& value) {
    return read_parsed_value<InputMethod>(value, [](auto& s) { return read_enum(s, input_method_from_name); });
}
template Result<InputMethod> deserialize_input_method(const nlohmann::json&);

Result<OutputEncoding> deserialize_output_encoding(std::string_view json_text) {
    return read_whole_text<OutputEncoding>(json_text, [](auto& s) { return read_enum(s, output_encoding_from_name); });
}

template <std::same_as<nlohmann::json> Value>
Result<OutputEncoding> deserialize_output_encoding(const Value& value) {
    return read_parsed_value<OutputEncoding>(value, [](auto& s) { return read_enum(s, output_encoding_from_name); });
}
template Result<OutputEncoding> deserialize_output_encoding(const nlohmann::json&);

std::string_view without_byte_order_mark(std::string_view file_text) {
    // The UTF-8 byte order mark. Only one leading mark is removed, and text without it comes back
    // unchanged.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (file_text.starts_with(mark)) file_text.remove_prefix(mark.size());
    return file_text;
}

Result<std::vector<AbbreviationEntry>> abbreviations_from_json_text(std::string_view json_text) {
    return read_whole_text<std::vector<AbbreviationEntry>>(json_text, [](auto& s) { return read_entries(s); });
}

Result<std::vector<AbbreviationEntry>> abbreviations_from_value(const nlohmann::json& value) {
    return read_parsed_value<std::vector<AbbreviationEntry>>(value, [](auto& s) { return read_entries(s); });
}

Result<QuillonSettings> settings_from_command_arg(const nlohmann::json& args) {
    // Both failures below start with this prefix, followed by either the missing-key text or the
    // reader's own error text.
    static constexpr std::string_view prefix = "invalid args `newSettings` for command `save_settings`: ";
    // Arguments that are not an object, or that lack newSettings, fail before any reading.
    if (!args.is_object() || !args.contains("newSettings")) {
        return Result<QuillonSettings>::failure(std::string(prefix) +
                                                "command save_settings missing required key newSettings");
    }
    // at is used only after contains has confirmed the key.
    Result<QuillonSettings> read = QuillonSettings::deserialize(args.at("newSettings"));
    if (!read.ok()) return Result<QuillonSettings>::failure(std::string(prefix) + read.error);
    return read;
}

std::string invalid_type_error(const nlohmann::json& value, std::string_view expected) {
    // Gives errors about parsed values the same invalid-type wording that the readers use.
    return json_detail::invalid_type(json_detail::found_value(value), expected);
}

std::string invalid_value_error(const nlohmann::json& value, std::string_view expected) {
    return json_detail::invalid_value(json_detail::found_value(value), expected);
}

}  // namespace quillon
