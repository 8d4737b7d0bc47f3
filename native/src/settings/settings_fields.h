// The names under which the settings types appear in JSON and the settings
// themselves, in declaration order, shared by the readers, the writers and the
// name functions so that each is declared once. Internal to the settings module.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>

#include "settings/settings.h"

namespace quillon::settings_fields {

inline constexpr std::array<const char*, 4> INPUT_METHOD_NAMES = {"telex", "telex2", "vni", "viqr"};

inline constexpr std::array<const char*, 6> OUTPUT_ENCODING_NAMES = {
    "unicode", "unicode-composed", "tcvn3", "vni-windows", "viqr", "windows-1258"};

// One setting: its JSON key and the member of QuillonSettings that holds it.
// The member's type says how it is read and written.
template <auto Member>
struct SettingsField {
    std::string_view key;
    static constexpr auto member = Member;
};

// Every setting once, in the order of the JSON object and of the array form.
// The reader, the writer and the key look-up all walk this list.
inline constexpr std::tuple SETTINGS_FIELDS{
    SettingsField<&QuillonSettings::enabled>{"enabled"},
    SettingsField<&QuillonSettings::inputMethod>{"inputMethod"},
    SettingsField<&QuillonSettings::outputEncoding>{"outputEncoding"},
    SettingsField<&QuillonSettings::hotkey>{"hotkey"},
    SettingsField<&QuillonSettings::abbreviationsEnabled>{"abbreviationsEnabled"},
    SettingsField<&QuillonSettings::abbreviations>{"abbreviations"},
    SettingsField<&QuillonSettings::autoCorrect>{"autoCorrect"},
    SettingsField<&QuillonSettings::spellCheck>{"spellCheck"},
    SettingsField<&QuillonSettings::autoEnglish>{"autoEnglish"},
    SettingsField<&QuillonSettings::disableInGames>{"disableInGames"},
    SettingsField<&QuillonSettings::suggestions>{"suggestions"},
    SettingsField<&QuillonSettings::startWithOs>{"startWithOs"},
    SettingsField<&QuillonSettings::modernTonePlacement>{"modernTonePlacement"},
    SettingsField<&QuillonSettings::freeDKey>{"freeDKey"},
    SettingsField<&QuillonSettings::shorthandDEnabled>{"shorthandDEnabled"},
    SettingsField<&QuillonSettings::keepInvalidStateOnBackspace>{"keepInvalidStateOnBackspace"},
    SettingsField<&QuillonSettings::quickCalcEnabled>{"quickCalcEnabled"},
    SettingsField<&QuillonSettings::autoCapitalize>{"autoCapitalize"},
    SettingsField<&QuillonSettings::osdPosition>{"osdPosition"},
    SettingsField<&QuillonSettings::excludedApps>{"excludedApps"},
};
static_assert(std::tuple_size_v<decltype(SETTINGS_FIELDS)> == SETTINGS_FIELD_COUNT);

// Calls visit(field) for every setting, in order.
template <typename Visit>
constexpr void for_each_settings_field(Visit&& visit) {
    std::apply([&](const auto&... field) { (visit(field), ...); }, SETTINGS_FIELDS);
}

// Calls visit(field) for the setting numbered `index`, if there is one.
template <typename Visit>
constexpr void visit_settings_field(std::size_t index, Visit&& visit) {
    std::size_t at = 0;
    for_each_settings_field([&](const auto& field) {
        if (at++ == index) visit(field);
    });
}

}  // namespace quillon::settings_fields
