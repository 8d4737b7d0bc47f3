/*
 * Holds the default settings and the lookups from enumeration codes to their names.
 * default_settings fills the hotkey, the abbreviation list and the OSD position; every other
 * member keeps the value QuillonSettings has on construction.
 */
#include "settings/settings.h"

#include <utility>

#include "settings/settings_fields.h"

namespace quillon {

// New entries start enabled.
AbbreviationEntry AbbreviationEntry::make(std::string trigger, std::string replacement) {
    return AbbreviationEntry{std::move(trigger), std::move(replacement), true};
}

std::string default_toggle_language() { return "Ctrl+Shift"; }

std::string default_osd_position() { return "bottom-center"; }

std::vector<AbbreviationEntry> default_abbreviations() {
    return {
        AbbreviationEntry::make("vn", "Vi\u1EC7t Nam"),
        AbbreviationEntry::make("dc", "\u0111\u01B0\u1EE3c"),
        AbbreviationEntry::make("ko", "kh\u00F4ng"),
    };
}

QuillonSettings default_settings() {
    QuillonSettings settings;
    settings.hotkey.toggleLanguage = default_toggle_language();
    settings.abbreviations = default_abbreviations();
    settings.osdPosition = default_osd_position();
    return settings;
}

// A code past the end of the name table gives the first name, so a value cast outside the
// enumeration still yields a name.
const char* input_method_name(InputMethod method) {
    auto code = static_cast<std::size_t>(method);
    return code < settings_fields::INPUT_METHOD_NAMES.size() ? settings_fields::INPUT_METHOD_NAMES[code]
                                                             : settings_fields::INPUT_METHOD_NAMES[0];
}

const char* output_encoding_name(OutputEncoding encoding) {
    auto code = static_cast<std::size_t>(encoding);
    return code < settings_fields::OUTPUT_ENCODING_NAMES.size() ? settings_fields::OUTPUT_ENCODING_NAMES[code]
                                                                : settings_fields::OUTPUT_ENCODING_NAMES[0];
}

}  // namespace quillon
