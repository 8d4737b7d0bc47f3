// The JSON writers of the settings types. Keys follow the declaration order and
// every field is written, the ones that only the file keeps included.
#include "settings/json_layout.h"
#include "settings/settings.h"
#include "settings/settings_fields.h"

namespace quillon {

namespace {

using json_detail::JsonLayout;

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

void write_settings(JsonLayout& out, const QuillonSettings& s) {
    using namespace settings_fields;
    auto key = [&](std::size_t field) { out.key(SETTINGS_KEYS[field]); };
    out.begin_object();
    key(0);
    out.boolean(s.enabled);
    key(1);
    out.string(input_method_name(s.inputMethod));
    key(2);
    out.string(output_encoding_name(s.outputEncoding));
    key(3);
    write_hotkey(out, s.hotkey);
    key(4);
    out.boolean(s.abbreviationsEnabled);
    key(5);
    write_entries(out, s.abbreviations);
    for (std::size_t i = 0; i < SWITCH_FIELDS.size(); ++i) {
        key(FIRST_SWITCH_FIELD + i);
        out.boolean(s.*SWITCH_FIELDS[i]);
    }
    key(OSD_POSITION_FIELD);
    out.string(s.osdPosition);
    key(EXCLUDED_APPS_FIELD);
    out.begin_array();
    for (const std::string& app : s.excludedApps) {
        out.element();
        out.string(app);
    }
    out.end_array();
    out.end_object();
}

std::string quoted(std::string_view name) {
    std::string out;
    json_detail::append_json_string(out, name);
    return out;
}

}  // namespace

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

std::string abbreviations_to_pretty_json(const std::vector<AbbreviationEntry>& entries) {
    JsonLayout out(JsonStyle::Pretty);
    write_entries(out, entries);
    return out.take();
}

}  // namespace quillon
