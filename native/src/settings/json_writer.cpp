// The JSON writers of the settings types. Keys follow the declaration order and
// every field is written, the ones that only the file keeps included.
#include "settings/json_layout.h"
#include "settings/settings.h"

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

void write_switch(JsonLayout& out, const char* key, bool value) {
    out.key(key);
    out.boolean(value);
}

void write_settings(JsonLayout& out, const QuillonSettings& s) {
    out.begin_object();
    write_switch(out, "enabled", s.enabled);
    out.key("inputMethod");
    out.string(input_method_name(s.inputMethod));
    out.key("outputEncoding");
    out.string(output_encoding_name(s.outputEncoding));
    out.key("hotkey");
    write_hotkey(out, s.hotkey);
    write_switch(out, "abbreviationsEnabled", s.abbreviationsEnabled);
    out.key("abbreviations");
    write_entries(out, s.abbreviations);
    write_switch(out, "autoCorrect", s.autoCorrect);
    write_switch(out, "spellCheck", s.spellCheck);
    write_switch(out, "autoEnglish", s.autoEnglish);
    write_switch(out, "disableInGames", s.disableInGames);
    write_switch(out, "suggestions", s.suggestions);
    write_switch(out, "startWithOs", s.startWithOs);
    write_switch(out, "modernTonePlacement", s.modernTonePlacement);
    write_switch(out, "freeDKey", s.freeDKey);
    write_switch(out, "shorthandDEnabled", s.shorthandDEnabled);
    write_switch(out, "keepInvalidStateOnBackspace", s.keepInvalidStateOnBackspace);
    write_switch(out, "quickCalcEnabled", s.quickCalcEnabled);
    write_switch(out, "autoCapitalize", s.autoCapitalize);
    out.key("osdPosition");
    out.string(s.osdPosition);
    out.key("excludedApps");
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
