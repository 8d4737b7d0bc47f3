#include "keyboard/mode_effects.h"

#include <atomic>

namespace quillon {

namespace {
// One counter for the process: a fresh program context (a test's) starts
// with no stamp seen, so any later stamp is newer for it too.
std::atomic<TrayStamp> next_tray_stamp{0};
}  // namespace

TrayStamp take_tray_stamp() { return next_tray_stamp.fetch_add(1, std::memory_order_relaxed) + 1; }

ModeEffects language_toggled_effects(bool vietnamese, const std::string& osd_position) {
    return ModeEffects{ModeEffects::Kind::toggled, vietnamese, true, take_tray_stamp(), osd_position};
}

ModeEffects foreground_effects(bool mode_before, bool mode_after) {
    if (mode_after == mode_before) return {};
    return ModeEffects{ModeEffects::Kind::followed_foreground, mode_after, true, take_tray_stamp(), {}};
}

ModeEffects settings_applied_effects(bool mode_before, bool mode_after, const std::string& osd_position) {
    const bool changed = mode_after != mode_before;
    return ModeEffects{ModeEffects::Kind::settings_applied, mode_after, changed, take_tray_stamp(),
                       changed ? osd_position : std::string()};
}

}  // namespace quillon
