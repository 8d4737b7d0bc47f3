// The one settings record of the program and its component types.
// Plain data: every holder keeps a whole copy of its own (copying the record is
// a deep copy, since every field is a value type).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct HotkeySettings {
    std::string toggleLanguage;

    bool operator==(const HotkeySettings&) const = default;
};

struct AbbreviationEntry {
    std::string trigger;
    std::string replacement;
    bool enabled = true;

    // Spelled `new` elsewhere; a C++ keyword, hence `make`.
    static AbbreviationEntry make(std::string trigger, std::string replacement);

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

    bool operator==(const QuillonSettings&) const = default;
};

std::string default_toggle_language();
std::string default_osd_position();
std::vector<AbbreviationEntry> default_abbreviations();
QuillonSettings default_settings();

// The JSON names of the two enumerations ("telex", "vni-windows", ...).
const char* input_method_name(InputMethod method);
const char* output_encoding_name(OutputEncoding encoding);

}  // namespace quillon
