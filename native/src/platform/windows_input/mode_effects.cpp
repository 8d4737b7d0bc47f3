/*
 * Builds the ModeEffects record for each way the mode can change, each taking a fresh tray stamp;
 * a toggle always counts as a change, the other two compare the mode before and after.
 */
#include "platform/windows_input/mode_effects.h"

#include "platform/windows_input/tray_icon.h"

namespace quillon {

ModeEffects language_toggled_effects(bool vietnamese, const std::string& osd_position) {
    return ModeEffects{ModeEffects::Kind::toggled, vietnamese, true, take_tray_stamp(), osd_position};
}

ModeEffects foreground_effects(bool mode_before, bool mode_after) {
    // An unchanged mode gives an empty record and takes no tray stamp.
    if (mode_after == mode_before) return {};
    return ModeEffects{ModeEffects::Kind::followed_foreground, mode_after, true, take_tray_stamp(), {}};
}

ModeEffects settings_applied_effects(bool mode_before, bool mode_after, const std::string& osd_position) {
    const bool changed = mode_after != mode_before;
    return ModeEffects{ModeEffects::Kind::settings_applied, mode_after, changed, take_tray_stamp(),
                       changed ? osd_position : std::string()};
}

}  // namespace quillon
