// The names under which the settings types appear in JSON, in declaration
// order, shared by the readers, the writers and the name functions so that each
// name is spelled once. Internal to the settings module.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "settings/settings.h"

namespace quillon::settings_fields {

inline constexpr std::array<const char*, 4> INPUT_METHOD_NAMES = {"telex", "telex2", "vni", "viqr"};

inline constexpr std::array<const char*, 6> OUTPUT_ENCODING_NAMES = {
    "unicode", "unicode-composed", "tcvn3", "vni-windows", "viqr", "windows-1258"};

inline constexpr std::array<std::string_view, SETTINGS_FIELD_COUNT> SETTINGS_KEYS = {
    "enabled",
    "inputMethod",
    "outputEncoding",
    "hotkey",
    "abbreviationsEnabled",
    "abbreviations",
    "autoCorrect",
    "spellCheck",
    "autoEnglish",
    "disableInGames",
    "suggestions",
    "startWithOs",
    "modernTonePlacement",
    "freeDKey",
    "shorthandDEnabled",
    "keepInvalidStateOnBackspace",
    "quickCalcEnabled",
    "autoCapitalize",
    "osdPosition",
    "excludedApps",
};

// Fields 6 to 17 are the plain switches, in declaration order.
inline constexpr std::size_t FIRST_SWITCH_FIELD = 6;
inline constexpr std::array<bool QuillonSettings::*, 12> SWITCH_FIELDS = {
    &QuillonSettings::autoCorrect,
    &QuillonSettings::spellCheck,
    &QuillonSettings::autoEnglish,
    &QuillonSettings::disableInGames,
    &QuillonSettings::suggestions,
    &QuillonSettings::startWithOs,
    &QuillonSettings::modernTonePlacement,
    &QuillonSettings::freeDKey,
    &QuillonSettings::shorthandDEnabled,
    &QuillonSettings::keepInvalidStateOnBackspace,
    &QuillonSettings::quickCalcEnabled,
    &QuillonSettings::autoCapitalize,
};

inline constexpr std::size_t OSD_POSITION_FIELD = 18;
inline constexpr std::size_t EXCLUDED_APPS_FIELD = 19;

}  // namespace quillon::settings_fields
