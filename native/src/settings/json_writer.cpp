// The JSON writers of the settings types. Keys follow the declaration order and
// every field is written, the ones that only the file keeps included.
#include "settings/json_layout.h"
#include "settings/settings.h"
#include "settings/settings_fields.h"

namespace quillon {

namespace {

using json_detail::JsonLayout;

// Writes the one hotkey member through the caller's layout, so the same code serves a nested
// object and a standalone document.
void write_hotkey(JsonLayout& out, const HotkeySettings& hotkey) {
    out.begin_object();
    out.key("toggleLanguage");
    out.string(hotkey.toggleLanguage);
    out.end_object();
}

void write_entry(JsonLayout& out, const AbbreviationEntry& entry) {
    out.begin_object();
    out.key("trigger");
    out.string(entry.trigger);
    out.key("replacement");
    out.string(entry.replacement);
    out.key("enabled");
    out.boolean(entry.enabled);
    out.end_object();
}

void write_entries(JsonLayout& out, const std::vector<AbbreviationEntry>& entries) {
    out.begin_array();
    for (const AbbreviationEntry& entry : entries) {
        out.element();
        write_entry(out, entry);
    }
    out.end_array();
}

// One writer per type of setting; the field list picks it by the member's type.
void write_value(JsonLayout& out, bool value) { out.boolean(value); }
void write_value(JsonLayout& out, const std::string& text) { out.string(text); }
// An unknown code is written as the first name, since input_method_name and output_encoding_name
// fall back to it.
void write_value(JsonLayout& out, InputMethod method) { out.string(input_method_name(method)); }
void write_value(JsonLayout& out, OutputEncoding encoding) { out.string(output_encoding_name(encoding)); }
void write_value(JsonLayout& out, const HotkeySettings& hotkey) { write_hotkey(out, hotkey); }
void write_value(JsonLayout& out, const std::vector<AbbreviationEntry>& entries) { write_entries(out, entries); }

void write_value(JsonLayout& out, const std::vector<std::string>& texts) {
    out.begin_array();
    for (const std::string& text : texts) {
        out.element();
        out.string(text);
    }
    out.end_array();
}

// Walks the shared field list and reads each member through its pointer-to-member, so the keys
// come in the list's order.
void write_settings(JsonLayout& out, const QuillonSettings& s) {
    out.begin_object();
    settings_fields::for_each_settings_field([&](const auto& setting) {
        out.key(setting.key);
        write_value(out, s.*setting.member);
    });
    out.end_object();
}

// Turns a bare name into a JSON string via append_json_string, for the enumeration serializers,
// which write one value instead of a layout.
std::string quoted(std::string_view name) {
    std::string out;
    json_detail::append_json_string(out, name);
    return out;
}

}  // namespace

// Each serialize starts a fresh layout in the requested style and returns its text; the same
// writers serve the whole settings object and its parts.
std::string QuillonSettings::serialize(JsonStyle style) const {
    JsonLayout out(style);
    write_settings(out, *this);
    return out.take();
}

std::string HotkeySettings::serialize(JsonStyle style) const {
    JsonLayout out(style);
    write_hotkey(out, *this);
    return out.take();
}

std::string AbbreviationEntry::serialize(JsonStyle style) const {
    JsonLayout out(style);
    write_entry(out, *this);
    return out.take();
}

std::string serialize_input_method(InputMethod method) { return quoted(input_method_name(method)); }

std::string serialize_output_encoding(OutputEncoding encoding) { return quoted(output_encoding_name(encoding)); }

// Always pretty, whatever style the other serializers are given.
std::string abbreviations_to_pretty_json(const std::vector<AbbreviationEntry>& entries) {
    JsonLayout out(JsonStyle::Pretty);
    write_entries(out, entries);
    return out.take();
}

}  // namespace quillon
