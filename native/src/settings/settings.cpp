#include "settings/settings.h"

#include <utility>

namespace quillon {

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

const char* input_method_name(InputMethod method) {
    switch (method) {
        case InputMethod::Telex: return "telex";
        case InputMethod::Telex2: return "telex2";
        case InputMethod::Vni: return "vni";
        case InputMethod::Viqr: return "viqr";
    }
    return "telex";
}

const char* output_encoding_name(OutputEncoding encoding) {
    switch (encoding) {
        case OutputEncoding::Unicode: return "unicode";
        case OutputEncoding::UnicodeComposed: return "unicode-composed";
        case OutputEncoding::Tcvn3: return "tcvn3";
        case OutputEncoding::VniWindows: return "vni-windows";
        case OutputEncoding::Viqr: return "viqr";
        case OutputEncoding::Windows1258: return "windows-1258";
    }
    return "unicode";
}

}  // namespace quillon
